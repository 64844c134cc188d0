// The CRC-32 of data that comes in pieces, each piece summed at full speed on its own and the
// sums joined, so that no piece needs to be kept.
#pragma once

#include <cstddef>
#include <cstdint>

class Crc32 {
 public:
  void add(const std::uint8_t* vData, std::size_t vSize);
  std::uint32_t value() const { return mValue; }

  // The CRC-32 of A followed by B, from the CRC-32 of each and B's length.
  static std::uint32_t join(std::uint32_t vFirst, std::uint32_t vSecond, std::uint64_t vSecondSize);

 private:
  std::uint32_t mValue = 0;
};
