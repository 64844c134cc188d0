// SHA-256 digests (FIPS 180-4) of texts as lower-case hexadecimal, as the web service checks them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "cBase.h"

class cSHA256 : public cBase {
 public:
  // The digest of the text's bytes, which are its UTF-8 encoding: 64 hexadecimal digits.
  static std::string fHash(const std::string& vText);

 private:
  static const std::array<std::uint32_t, 64> xK;
  static const std::array<std::uint32_t, 8> xH0;
};
