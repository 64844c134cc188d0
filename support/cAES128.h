// AES-128 encryption (FIPS-197) in electronic-codebook form, as the web service checks it: the
// sign-up and change-password fields.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cBase.h"

class cAES128 : public cBase {
 public:
  using Words = std::vector<std::uint32_t>;

  // The cipher bytes of v as lower-case hexadecimal text, 32 digits per 16-byte block. Key byte i
  // is the low byte of the code of character i of vKey followed by 16 spaces (characters are
  // Unicode code points of the UTF-8 text; a byte that is not valid UTF-8 counts as one
  // character of its own value). v is taken as its UTF-8 bytes followed by zero bytes up to a
  // multiple of 16; the empty text gives the empty text.
  static std::string fEncrypt(const std::string& vKey, const std::string& v);
  static std::string fEncrypt(const std::string& vKey, const Words& v);

  // The same cipher as words, four per block, each with its first byte in the low 8 bits.
  static Words fEncryptWords(const std::string& vKey, const std::string& v);
  // Data words hold four bytes each, the first in the low 8 bits; zero words fill the last block.
  static Words fEncryptWords(const std::string& vKey, const Words& v);

 private:
  using RoundKeys = std::array<std::uint32_t, 44>;
  static RoundKeys fExpandKey(const std::string& vKey);
  static Words fToWords(const std::string& v);
  static std::string fToHex(const Words& vWords);

  static const std::array<std::uint8_t, 256> xSBox;
  static const std::array<std::uint8_t, 30> xRcon;
  static const std::array<std::array<std::uint32_t, 256>, 4> xT;
};
