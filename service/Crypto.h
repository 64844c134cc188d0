// The service's cryptography over OpenSSL EVP: the client's SHA-256 and AES-128 texts, random
// bytes, hexadecimal and comparisons that take the same time whatever the texts hold.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class Crypto {
 public:
  // SHA-256 of the text's bytes as 64 lower-case hexadecimal digits.
  static std::string sha256Hex(std::string_view vText);
  // Reverses the client's AES-128 electronic-codebook text: the key is the key text followed by
  // spaces, cut to 16 bytes; the cipher text is lower- or upper-case hexadecimal, whole blocks.
  // Gives the plain bytes with the trailing zero padding removed, or nothing when the text is not
  // whole hexadecimal blocks.
  static std::optional<std::string> aes128EcbDecryptHex(std::string_view vKeyText,
                                                        std::string_view vHex);
  // The client's encryption, for tests and tools that stand in for the client.
  static std::string aes128EcbEncryptHex(std::string_view vKeyText, std::string_view vPlain);
  static std::string randomBytes(std::size_t vCount);
  static std::string toHex(std::string_view vBytes);
  static std::optional<std::string> fromHex(std::string_view vHex);
  // Equal length is checked first (lengths are not secret here: digests and tokens are 64 digits).
  static bool constantTimeEquals(std::string_view vA, std::string_view vB);
  // True for exactly 64 lower-case hexadecimal digits: the client's digest and token form.
  static bool isDigestText(std::string_view vText);
};
