// SHA-256 digests against the FIPS 180-4 examples and reference digests at the block boundaries.
#include <gtest/gtest.h>

#include "cSHA256.h"

namespace {

TEST(cSHA256, MatchesReferenceDigests) {
  const struct {
    std::string text, digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 56 bytes: the length no longer fits the first block.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      // Characters above 127 are digested as their UTF-8 bytes: two, three and four each.
      {"\u00e9", "4a99557e4033c3539de2eb65472017cad5f9557f7a0625a09f1c3f6e2ba69c4c"},
      {"\u65e5\u672c\u8a9e", "77710aedc74ecfa33685e33a6c7df5cc83004da1bdcef7fb280f5c2b2e97e0a5"},
      {"\u00e7a\U0001F44D", "3f97800795193954be117d449cbe10f88820f97a7d1c61eaf7b9b57603a80adb"},
      // A request token's text: a digest and a time, 74 bytes over two blocks.
      {"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad1700000000",
       "c4e92fcd558833c8d512e440e640644f27ea7b707d64d6d65cea7dd4ebfb7741"},
      {std::string(1000, 'x'), "44f8354494a5ba03ba1792a8d3e9c534c47a9181980fde7a3f44b06ef2ae7c7f"},
  };
  for (const auto& c : cases) EXPECT_EQ(cSHA256::fHash(c.text), c.digest) << c.text;
}

TEST(cSHA256, DigestsAreSixtyFourLowerCaseDigits) {
  const std::string digest = cSHA256::fHash("Password1");
  ASSERT_EQ(digest.size(), 64u);
  EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);
}

}  // namespace
