// SHA-256 of FIPS 180-4 over the UTF-8 bytes of a text.
#include "cSHA256.h"

#include <bit>
#include <vector>

// The 64 additive constants that SHA-256 fixes, one per round: fHash adds xK[i] together with
// schedule word w[i]. A changed or reordered entry would still give 64 plausible digits, only not
// the standard digest.
const std::array<std::uint32_t, 64> cSHA256::xK = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

const std::array<std::uint32_t, 8> cSHA256::xH0 = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
};

// Pads the text into whole 16-word blocks, folds the blocks into h one after the other, then
// prints h. The empty text still makes one block, holding just the end bit.
std::string cSHA256::fHash(const std::string& vText) {
  // The message as big-endian words, then the bit after the last byte and, in the last two words
  // of the final block, the length in bits as a 64-bit number.
  const std::uint64_t n = static_cast<std::uint64_t>(vText.size()) * 8;
  // The end bit and the 64-bit length must fit behind the text: 55 bytes give (440 + 64) / 512 + 1
  // = 1 block, 56 bytes give 512 / 512 + 1 = 2.
  const std::size_t blocks = static_cast<std::size_t>((n + 64) / 512 + 1);
  std::vector<std::uint32_t> m(blocks * 16, 0);
  for (std::size_t i = 0; i < vText.size(); ++i)
    m[i / 4] |= static_cast<std::uint32_t>(static_cast<unsigned char>(vText[i]))
                << (24 - 8 * (i % 4));
  m[n / 32] |= 0x80u << (24 - n % 32);
  m[m.size() - 2] = static_cast<std::uint32_t>(n >> 32);
  m[m.size() - 1] = static_cast<std::uint32_t>(n);

  std::array<std::uint32_t, 8> h = xH0;
  std::array<std::uint32_t, 64> w{};
  for (std::size_t block = 0; block < m.size(); block += 16) {
    for (int i = 0; i < 16; ++i) w[i] = m[block + i];
    for (int i = 16; i < 64; ++i) {
      const std::uint32_t s0 =
          std::rotr(w[i - 15], 7) ^ std::rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const std::uint32_t s1 = std::rotr(w[i - 2], 17) ^ std::rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    // The binding copies h, so h still holds the values from before the block when the rounds'
    // result is added to it.
    auto [a, b, c, d, e, f, g, hh] = h;
    for (int i = 0; i < 64; ++i) {
      const std::uint32_t S1 = std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25);
      const std::uint32_t ch = (e & f) ^ (~e & g);
      const std::uint32_t t1 = hh + S1 + ch + xK[i] + w[i];
      const std::uint32_t S0 = std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22);
      const std::uint32_t maj = (a & b) ^ (a & c) ^ (b & c);
      const std::uint32_t t2 = S0 + maj;
      // Shifted from the last variable down, so that each takes its neighbour's old value; e needs
      // d before d is overwritten.
      hh = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    const std::array<std::uint32_t, 8> round = {a, b, c, d, e, f, g, hh};
    for (int i = 0; i < 8; ++i) h[i] += round[i];
  }

  std::string digest;
  digest.reserve(64);
  // High byte first, since the digest is big-endian.
  for (std::uint32_t word : h)
    digest += Hex[B3(word)] + Hex[B2(word)] + Hex[B1(word)] + Hex[B0(word)];
  return digest;
}
