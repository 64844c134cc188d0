// libFuzzer target: raw DEFLATE inflating into a bounded buffer, whose end must never be passed.
// The inflater is not built with the sanitizers, so guard bytes behind the buffer catch a write
// past its end.
#include <cstdint>
#include <vector>

#include "Inflate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* vData, std::size_t vSize) {
  if (vSize < 2) return 0;
  // The first two bytes choose the buffer size, as a header's claimed size would.
  const std::size_t limit = static_cast<std::size_t>(vData[0] | vData[1] << 8) * 4;
  constexpr std::size_t Guard = 64;
  constexpr std::uint8_t GuardByte = 0xA5;
  std::vector<std::uint8_t> out(limit + Guard, GuardByte);
  static Inflate inflate;
  std::size_t written = 0;
  const Inflate::Result result = inflate.raw(vData + 2, vSize - 2, out.data(), limit, written);
  if (written > limit) __builtin_trap();
  for (std::size_t i = limit; i < out.size(); ++i)
    if (out[i] != GuardByte) __builtin_trap();
  if (result == Inflate::Result::Ok) (void)Inflate::crc32(out.data(), written);
  return 0;
}
