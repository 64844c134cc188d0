// The hash and cipher texts the player sends, checked against the published examples, and the
// sealing of digests at rest.
#include "Crypto.h"
#include "DigestVault.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

namespace {

TEST(CryptoTest, Sha256OfTheStandardExamples) {
  EXPECT_EQ(Crypto::sha256Hex(""),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Crypto::sha256Hex("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(CryptoTest, Aes128OfTheStandardExampleAndThePlayersKeyPadding) {
  std::string key;
  for (int i = 0; i < 16; ++i) key.push_back(static_cast<char>(i));
  std::string plain;
  for (int i = 0; i < 16; ++i) plain.push_back(static_cast<char>(i * 0x11));
  EXPECT_EQ(Crypto::aes128EcbEncryptHex(key, plain), "69c4e0d86a7b0430d8cdb78070b4c55a");
  EXPECT_EQ(Crypto::aes128EcbDecryptHex(key, "69C4E0D86A7B0430D8CDB78070B4C55A"), plain);
  // A 9-character key is the key followed by seven spaces; a longer one is cut to 16.
  std::string digest = Crypto::sha256Hex("password1");
  EXPECT_EQ(Crypto::aes128EcbEncryptHex("OvanKey14", digest),
            Crypto::aes128EcbEncryptHex("OvanKey14       ", digest));
  EXPECT_EQ(Crypto::aes128EcbEncryptHex(digest, "x"),
            Crypto::aes128EcbEncryptHex(digest.substr(0, 16), "x"));
  EXPECT_EQ(Crypto::aes128EcbEncryptHex("OvanKey14", digest).size(), 128u);
  EXPECT_EQ(
      Crypto::aes128EcbDecryptHex("OvanKey14", Crypto::aes128EcbEncryptHex("OvanKey14", digest)),
      digest);
  for (const char* bad : {"", "abc", "zz", "69c4e0d86a7b0430d8cdb78070b4c5"})
    EXPECT_FALSE(Crypto::aes128EcbDecryptHex(key, bad)) << bad;
}

TEST(CryptoTest, SealedDigestsOpenOnlyForTheirOwnerAndKey) {
  TempFolder folder;
  DigestVault vault(folder.path() / "keys" / "service.key");
  struct stat info {};
  ASSERT_EQ(stat((folder.path() / "keys" / "service.key").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  std::string digest = Crypto::sha256Hex("password1");
  std::string sealed = vault.seal(digest, "a@example.org");
  EXPECT_EQ(sealed.find(digest), std::string::npos);
  EXPECT_NE(sealed, vault.seal(digest, "a@example.org"));
  EXPECT_EQ(vault.open(sealed, "a@example.org"), digest);
  EXPECT_FALSE(vault.open(sealed, "b@example.org"));
  std::string tampered = sealed;
  tampered[30] = tampered[30] == '0' ? '1' : '0';
  EXPECT_FALSE(vault.open(tampered, "a@example.org"));
  // The same key file opens it again; another key does not.
  EXPECT_EQ(DigestVault(folder.path() / "keys" / "service.key").open(sealed, "a@example.org"),
            digest);
  EXPECT_FALSE(DigestVault(folder.path() / "other.key").open(sealed, "a@example.org"));
  // Each thread keeps a context keyed for the last vault it used: a failure or another vault's
  // key between two opens changes nothing.
  EXPECT_EQ(vault.open(sealed, "a@example.org"), digest);
  std::string notHex = sealed;
  notHex.back() = 'g';
  EXPECT_FALSE(vault.open(notHex, "a@example.org"));
  EXPECT_FALSE(vault.open(sealed.substr(0, 40), "a@example.org"));

  std::ofstream(folder.path() / "open.key") << std::string(32, 'k');
  chmod((folder.path() / "open.key").c_str(), 0644);
  EXPECT_THROW(DigestVault(folder.path() / "open.key"), std::runtime_error);
}

}  // namespace
