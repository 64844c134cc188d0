// The hexadecimal table of cBase, built once at start-up.
#include "cBase.h"

namespace {
std::array<std::string, 256> makeHex() {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::array<std::string, 256> table;
  for (int i = 0; i < 256; ++i) table[i] = std::string{kDigits[i >> 4], kDigits[i & 15]};
  return table;
}
}  // namespace

const std::array<std::string, 256> cBase::Hex = makeHex();
