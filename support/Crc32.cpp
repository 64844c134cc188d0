// Joining works in the field of polynomials over GF(2) modulo the CRC-32 polynomial, in its
// reflected bit order: the first sum is multiplied by x to the power of eight times the second
// length, found by squaring, and the second sum is added.
#include "Crc32.h"

#include <array>

#include "Inflate.h"

namespace {

constexpr std::uint32_t Polynomial = 0xEDB88320;  // reflected
constexpr std::uint32_t One = 0x80000000;         // x^0, reflected

std::uint32_t multiply(std::uint32_t vA, std::uint32_t vB) {
  std::uint32_t product = 0;
  for (std::uint32_t bit = One; bit != 0; bit >>= 1) {
    if (vA & bit) product ^= vB;
    vB = (vB & 1) ? (vB >> 1) ^ Polynomial : vB >> 1;
  }
  return product;
}

// x^(2^k) for k = 0..63.
const std::array<std::uint32_t, 64>& powers() {
  static const std::array<std::uint32_t, 64> table = [] {
    std::array<std::uint32_t, 64> t{};
    t[0] = One >> 1;  // x^1
    for (std::size_t k = 1; k < t.size(); ++k) t[k] = multiply(t[k - 1], t[k - 1]);
    return t;
  }();
  return table;
}

// x^(8 * vBytes).
std::uint32_t shiftFor(std::uint64_t vBytes) {
  std::uint32_t result = One;
  std::size_t k = 3;
  for (; vBytes != 0 && k < 64; vBytes >>= 1, ++k)
    if (vBytes & 1) result = multiply(result, powers()[k]);
  return result;
}

}  // namespace

std::uint32_t Crc32::join(std::uint32_t vFirst, std::uint32_t vSecond, std::uint64_t vSecondSize) {
  return multiply(vFirst, shiftFor(vSecondSize)) ^ vSecond;
}

void Crc32::add(const std::uint8_t* vData, std::size_t vSize) {
  if (vSize == 0) return;
  mValue = join(mValue, Inflate::crc32(vData, vSize), vSize);
}
