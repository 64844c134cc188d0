// AES-128 texts against the FIPS-197 examples and reference ciphers, with the key and data
// padding that the web service expects.
#include <gtest/gtest.h>

#include "cAES128.h"

namespace {

std::string fromHex(const std::string& vHex) {
  std::string bytes;
  for (std::size_t i = 0; i < vHex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(vHex.substr(i, 2), nullptr, 16));
  return bytes;
}

// FIPS-197 appendix C.1: key bytes 0 to 15.
const std::string KeyC1 = fromHex("000102030405060708090a0b0c0d0e0f");
const std::string PlainC1 = fromHex("00112233445566778899aabbccddeeff");
const std::string CipherC1 = "69c4e0d86a7b0430d8cdb78070b4c55a";

TEST(cAES128, MatchesReferenceCiphers) {
  // FIPS-197 appendix B's key 2b7e1516 28aed2a6 abf71588 09cf4f3c as characters: those above
  // 127 are two-byte UTF-8 characters whose codes are the key bytes.
  const std::string keyB =
      "\x2b\x7e\x15\x16\x28\u00ae\u00d2\u00a6\u00ab\u00f7\x15\u0088\x09\u00cf\x4f\x3c";
  const struct {
    std::string key, text, cipher;
  } cases[] = {
      {KeyC1, PlainC1, CipherC1},
      {keyB, fromHex("3243f6a8885a308d313198a2e0370734"), "3925841d02dc09fbdc118597196a0b32"},
      {"secret", "hello", "ec9f2e01fb48a810bc042287135f156a"},
      {"secret", "0123456789abcdef", "5c2a43f95e692ae05390071003f0241a"},
      // A character above 255 gives only its low byte: U+01E9 keys like U+00E9.
      {"\u00e9", "hello", "ac39a8b4167702c74a2e4bbddc0864d0"},
      {"\u01e9", "hello", "ac39a8b4167702c74a2e4bbddc0864d0"},
      // The sign-up field: a 64-character digest is four blocks.
      {"ovan-shared-key!", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
       "a349376c60307dcde37077f7528139ab6010dc9b5935b24d6a8b4fd0fc16c2ad"
       "45039e0db09469924ff3eb207bd0a6c4ccb17c42983d6f92267633479dc63a99"},
      {"secret", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(cAES128::fEncrypt(c.key, c.text), c.cipher) << c.text;
}

TEST(cAES128, PadsAndCutsTheKeyToSixteenCharacters) {
  const std::string text = "a new password digest";
  EXPECT_EQ(cAES128::fEncrypt("0123456789abcdefWXYZ", text),
            cAES128::fEncrypt("0123456789abcdef", text));
  EXPECT_EQ(cAES128::fEncrypt("ninechars", text), cAES128::fEncrypt("ninechars       ", text));
  EXPECT_NE(cAES128::fEncrypt("ninechars", text), cAES128::fEncrypt("ninechars!", text));
  // Padding and cutting count characters, not bytes: eight two-byte characters are half a key.
  std::string eight;
  for (int i = 0; i < 8; ++i) eight += "\u00e9";
  EXPECT_EQ(cAES128::fEncrypt(eight, text), cAES128::fEncrypt(eight + "        ", text));
  EXPECT_EQ(cAES128::fEncrypt(eight + eight + "x", text), cAES128::fEncrypt(eight + eight, text));
}

TEST(cAES128, PadsTheDataToWholeBlocks) {
  const struct {
    std::size_t length, digits;
  } cases[] = {{0, 0}, {1, 32}, {5, 32}, {15, 32}, {16, 32}, {17, 64}, {64, 128}};
  for (const auto& c : cases) {
    const std::string cipher = cAES128::fEncrypt("key", std::string(c.length, 'q'));
    EXPECT_EQ(cipher.size(), c.digits) << c.length;
    EXPECT_EQ(cipher.find_first_not_of("0123456789abcdef"), std::string::npos);
  }
  // The padding is zero bytes.
  EXPECT_EQ(cAES128::fEncrypt("key", "q"), cAES128::fEncrypt("key", std::string("q\0\0", 3)));
}

TEST(cAES128, GivesAndTakesWordsWithTheFirstByteLow) {
  const cAES128::Words plain = {0x33221100, 0x77665544, 0xbbaa9988, 0xffeeddcc};
  EXPECT_EQ(cAES128::fEncryptWords(KeyC1, PlainC1),
            (cAES128::Words{0xd8e0c469, 0x30047b6a, 0x80b7cdd8, 0x5ac5b470}));
  EXPECT_EQ(cAES128::fEncrypt(KeyC1, plain), CipherC1);
  // Five words take two blocks, the second filled up with zero words.
  const cAES128::Words five = {1, 2, 3, 4, 5};
  EXPECT_EQ(cAES128::fEncrypt(KeyC1, five).size(), 64u);
  EXPECT_EQ(cAES128::fEncrypt(KeyC1, five),
            cAES128::fEncrypt(KeyC1, cAES128::Words{1, 2, 3, 4, 5, 0, 0, 0}));
}

}  // namespace
