// AES-128 over 32-bit columns (first byte in the low 8 bits) with the four round tables that
// combine SubBytes, ShiftRows and MixColumns. The tables are derived from the field arithmetic at
// compile time, so no hand-typed constant can be wrong.
#include "cAES128.h"

#include <bit>

namespace {

constexpr std::uint8_t xtime(std::uint8_t x) {
  return static_cast<std::uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1B : 0));
}

constexpr std::uint8_t rotl8(std::uint8_t x, int n) {
  return static_cast<std::uint8_t>((x << n) | (x >> (8 - n)));
}

// p runs over the powers of 3 and q over the powers of its inverse, so q is the inverse of p;
// the affine transform of the inverse is the S-box entry.
constexpr std::array<std::uint8_t, 256> makeSBox() {
  std::array<std::uint8_t, 256> s{};
  std::uint8_t p = 1, q = 1;
  do {
    p = static_cast<std::uint8_t>(p ^ xtime(p));
    q = static_cast<std::uint8_t>(q ^ (q << 1));
    q = static_cast<std::uint8_t>(q ^ (q << 2));
    q = static_cast<std::uint8_t>(q ^ (q << 4));
    if (q & 0x80) q ^= 0x09;
    s[p] =
        static_cast<std::uint8_t>(q ^ rotl8(q, 1) ^ rotl8(q, 2) ^ rotl8(q, 3) ^ rotl8(q, 4) ^ 0x63);
  } while (p != 1);
  s[0] = 0x63;
  return s;
}

constexpr std::array<std::uint8_t, 256> SBox = makeSBox();

constexpr std::array<std::uint8_t, 30> makeRcon() {
  std::array<std::uint8_t, 30> r{};
  std::uint8_t x = 1;
  for (auto& c : r) {
    c = x;
    x = xtime(x);
  }
  return r;
}

// Table 0 holds 2·S(x), S(x), S(x), 3·S(x) from low byte to high; tables 1 to 3 are its byte
// rotations, for the state bytes of rows 1 to 3.
constexpr std::array<std::array<std::uint32_t, 256>, 4> makeTables() {
  std::array<std::array<std::uint32_t, 256>, 4> t{};
  for (int x = 0; x < 256; ++x) {
    const std::uint32_t s = SBox[x];
    const std::uint32_t s2 = xtime(SBox[x]);
    const std::uint32_t s3 = s2 ^ s;
    const std::uint32_t t0 = s2 | (s << 8) | (s << 16) | (s3 << 24);
    for (int i = 0; i < 4; ++i) t[i][x] = std::rotl(t0, 8 * i);
  }
  return t;
}

}  // namespace

const std::array<std::uint8_t, 256> cAES128::xSBox = SBox;
const std::array<std::uint8_t, 30> cAES128::xRcon = makeRcon();
const std::array<std::array<std::uint32_t, 256>, 4> cAES128::xT = makeTables();

cAES128::RoundKeys cAES128::fExpandKey(const std::string& vKey) {
  std::array<std::uint8_t, 16> key;
  key.fill(' ');
  std::size_t at = 0;
  for (std::size_t k = 0; k < key.size() && at < vKey.size(); ++k) {
    const auto lead = static_cast<unsigned char>(vKey[at]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    bool valid = length > 1 && lead < 0xF8 && at + length <= vKey.size();
    for (std::size_t i = 1; valid && i < length; ++i)
      valid = (static_cast<unsigned char>(vKey[at + i]) & 0xC0) == 0x80;
    if (!valid) {
      key[k] = lead;
      ++at;
      continue;
    }
    // The low byte of the code point is the low six bits of the last byte and the two bits
    // above them from the byte before.
    const auto last = static_cast<unsigned char>(vKey[at + length - 1]);
    const auto before = static_cast<unsigned char>(vKey[at + length - 2]);
    key[k] = static_cast<std::uint8_t>((last & 0x3F) | ((before & 0x03) << 6));
    at += length;
  }

  RoundKeys w{};
  for (int i = 0; i < 4; ++i)
    w[i] = W0(key[4 * i]) | W1(key[4 * i + 1]) | W2(key[4 * i + 2]) | W3(key[4 * i + 3]);
  for (int i = 4; i < 44; ++i) {
    std::uint32_t t = w[i - 1];
    if (i % 4 == 0) {
      t = std::rotr(t, 8);
      t = W0(xSBox[B0(t)]) | W1(xSBox[B1(t)]) | W2(xSBox[B2(t)]) | W3(xSBox[B3(t)]);
      t ^= xRcon[i / 4 - 1];
    }
    w[i] = w[i - 4] ^ t;
  }
  return w;
}

cAES128::Words cAES128::fToWords(const std::string& v) {
  Words words((v.size() + 3) / 4, 0);
  for (std::size_t i = 0; i < v.size(); ++i)
    words[i / 4] |= static_cast<std::uint32_t>(static_cast<unsigned char>(v[i])) << (8 * (i % 4));
  return words;
}

std::string cAES128::fToHex(const Words& vWords) {
  std::string hex;
  hex.reserve(vWords.size() * 8);
  for (std::uint32_t word : vWords)
    hex += Hex[B0(word)] + Hex[B1(word)] + Hex[B2(word)] + Hex[B3(word)];
  return hex;
}

cAES128::Words cAES128::fEncryptWords(const std::string& vKey, const Words& v) {
  const RoundKeys rk = fExpandKey(vKey);
  Words data = v;
  data.resize((data.size() + 3) / 4 * 4, 0);
  for (std::size_t block = 0; block < data.size(); block += 4) {
    std::array<std::uint32_t, 4> s;
    for (int c = 0; c < 4; ++c) s[c] = data[block + c] ^ rk[c];
    for (int round = 1; round < 10; ++round) {
      std::array<std::uint32_t, 4> n;
      for (int c = 0; c < 4; ++c)
        n[c] = xT[0][B0(s[c])] ^ xT[1][B1(s[(c + 1) % 4])] ^ xT[2][B2(s[(c + 2) % 4])] ^
               xT[3][B3(s[(c + 3) % 4])] ^ rk[4 * round + c];
      s = n;
    }
    for (int c = 0; c < 4; ++c)
      data[block + c] = (W0(xSBox[B0(s[c])]) | W1(xSBox[B1(s[(c + 1) % 4])]) |
                         W2(xSBox[B2(s[(c + 2) % 4])]) | W3(xSBox[B3(s[(c + 3) % 4])])) ^
                        rk[40 + c];
  }
  return data;
}

cAES128::Words cAES128::fEncryptWords(const std::string& vKey, const std::string& v) {
  return fEncryptWords(vKey, fToWords(v));
}

std::string cAES128::fEncrypt(const std::string& vKey, const std::string& v) {
  return fToHex(fEncryptWords(vKey, v));
}

std::string cAES128::fEncrypt(const std::string& vKey, const Words& v) {
  return fToHex(fEncryptWords(vKey, v));
}
