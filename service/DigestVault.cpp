// AES-256-GCM sealing of digests at rest, the key in its own file.
#include "DigestVault.h"

#include "Crypto.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

// A sealed digest is nonce, body and tag in that order, written as hexadecimal. For a 64-character
// digest that is 12 + 64 + 16 = 92 bytes, or 184 digits.
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Fetched once, so that opening a digest on every request does not look the cipher up anew.
const EVP_CIPHER* aes256Gcm() {
  static const EVP_CIPHER* cipher = [] {
    const EVP_CIPHER* fetched = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
    return fetched ? fetched : EVP_aes_256_gcm();
  }();
  return cipher;
}

// Throws on a missing file, on loose permissions and on a wrong length, so a vault is not
// constructed without a full key.
std::string readKeyFile(const std::filesystem::path& vPath) {
  int fd = ::open(vPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("key file " + vPath.string() + ": " + std::strerror(errno));
  struct stat info {};
  // The mode is taken from the open descriptor, so it belongs to the very file that is read next.
  // Any group or other bit refuses the key: 0640 & 077 leaves 040.
  if (::fstat(fd, &info) != 0 || (info.st_mode & 077) != 0) {
    ::close(fd);
    throw std::runtime_error("key file " + vPath.string() +
                             ": must be readable by its owner only (mode 0600)");
  }
  // The extra byte exposes a file that is too long: 33 bytes or more read as 33, which fails the
  // test for exactly 32.
  std::string key(kKeySize + 1, '\0');
  ssize_t got = ::read(fd, key.data(), key.size());
  ::close(fd);
  if (got != static_cast<ssize_t>(kKeySize))
    throw std::runtime_error("key file " + vPath.string() + ": expected exactly 32 bytes");
  key.resize(kKeySize);
  return key;
}

// O_EXCL makes two instances starting together agree on one key: the loser reads the winner's.
bool createKeyFile(const std::filesystem::path& vPath) {
  std::filesystem::create_directories(vPath.parent_path());
  int fd = ::open(vPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    // An existing file is no error, as the constructor reads the key from the file in either case
    // and ignores this answer.
    if (errno == EEXIST) return false;
    throw std::runtime_error("key file " + vPath.string() + ": " + std::strerror(errno));
  }
  std::string key = Crypto::randomBytes(kKeySize);
  // The key is flushed to disk before it is used, because digests sealed with a key that was then
  // lost could not be opened again.
  bool ok =
      ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok) {
    // A partly written key must not stay behind: the next start would find the file, skip creating
    // it and fail on its length.
    std::filesystem::remove(vPath);
    throw std::runtime_error("key file " + vPath.string() + ": could not be written");
  }
  return true;
}

// Numbers start at 1 because 0 marks a thread's context that holds no key. Only uniqueness
// matters, so relaxed ordering is enough. An address would not do as an identity, since a later
// vault could be given the same one.
std::uint64_t nextVaultId() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

DigestVault::DigestVault(const std::filesystem::path& vKeyFile) : mId(nextVaultId()) {
  if (!std::filesystem::exists(vKeyFile)) createKeyFile(vKeyFile);
  mKey = readKeyFile(vKeyFile);
}

// The owner is bound into the tag but not stored in the result, so open needs the same owner text
// again. A fresh random nonce makes each sealing of one digest different, so sealed texts cannot
// be compared for equality.
std::string DigestVault::seal(std::string_view vDigest, std::string_view vOwner) const {
  std::string nonce = Crypto::randomBytes(kNonceSize);
  CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  std::string out(vDigest.size(), '\0');
  std::string tag(kTagSize, '\0');
  int len = 0;
  auto* key = reinterpret_cast<const unsigned char*>(mKey.data());
  auto* iv = reinterpret_cast<const unsigned char*>(nonce.data());
  // The order matters to GCM: the update without an output buffer takes the owner as authenticated
  // data and must precede the digest, and the tag can be fetched only after the final call.
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), aes256Gcm(), nullptr, key, iv) != 1 ||
      EVP_EncryptUpdate(ctx.get(), nullptr, &len,
                        reinterpret_cast<const unsigned char*>(vOwner.data()),
                        static_cast<int>(vOwner.size())) != 1 ||
      EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len,
                        reinterpret_cast<const unsigned char*>(vDigest.data()),
                        static_cast<int>(vDigest.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), nullptr, &len) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data()) != 1)
    throw std::runtime_error("sealing a digest failed");
  return Crypto::toHex(nonce + out + tag);
}

std::optional<std::string> DigestVault::open(std::string_view vSealed,
                                             std::string_view vOwner) const {
  auto bytes = Crypto::fromHex(vSealed);
  // The minimum length also keeps the subtraction for bodySize below from wrapping around.
  if (!bytes || bytes->size() < kNonceSize + kTagSize) return std::nullopt;
  // Every request opens a digest: each thread keeps a context with this vault's key schedule,
  // and only the nonce is set anew.
  struct Keyed {
    CipherContext ctx{EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free};
    std::uint64_t vault = 0;
  };
  thread_local Keyed keyed;
  EVP_CIPHER_CTX* ctx = keyed.ctx.get();
  if (!ctx) return std::nullopt;
  if (keyed.vault != mId) {
    // The mark is cleared before the key is replaced. Should the setup fail, the context then
    // belongs to no vault, and the next call sets the key again instead of using a half-prepared
    // one.
    keyed.vault = 0;
    if (EVP_DecryptInit_ex(ctx, aes256Gcm(), nullptr,
                           reinterpret_cast<const unsigned char*>(mKey.data()), nullptr) != 1)
      return std::nullopt;
    keyed.vault = mId;
  }
  const auto* data = reinterpret_cast<const unsigned char*>(bytes->data());
  const std::size_t bodySize = bytes->size() - kNonceSize - kTagSize;
  std::string out(bodySize, '\0');
  std::array<unsigned char, kTagSize> tag{};
  std::memcpy(tag.data(), data + kNonceSize + bodySize, kTagSize);
  int len = 0;
  // The null cipher and key keep the schedule already loaded, while the new nonce starts a fresh
  // message, whatever the previous call left behind. The final call checks the tag, so a wrong
  // owner, another key or altered bytes end in nothing, and the decrypted text is not handed out
  // before that check.
  if (EVP_DecryptInit_ex(ctx, nullptr, nullptr, nullptr, data) != 1 ||
      EVP_DecryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(vOwner.data()),
                        static_cast<int>(vOwner.size())) != 1 ||
      EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len, data + kNonceSize,
                        static_cast<int>(bodySize)) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx, nullptr, &len) != 1)
    return std::nullopt;
  return out;
}

// Derives a key for the purpose from the vault's key, then authenticates the text with it. The
// same text therefore gets different tags under different purposes. Unlike seal, the result is
// repeatable, 64 hexadecimal digits for the same key, purpose and text, so it can be compared or
// looked up.
std::string DigestVault::tag(std::string_view vPurpose, std::string_view vText) const {
  unsigned char purposeKey[EVP_MAX_MD_SIZE];
  unsigned int purposeLength = 0;
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int outLength = 0;
  if (!HMAC(EVP_sha256(), mKey.data(), static_cast<int>(mKey.size()),
            reinterpret_cast<const unsigned char*>(vPurpose.data()), vPurpose.size(), purposeKey,
            &purposeLength) ||
      !HMAC(EVP_sha256(), purposeKey, static_cast<int>(purposeLength),
            reinterpret_cast<const unsigned char*>(vText.data()), vText.size(), out, &outLength))
    throw std::runtime_error("the key could not make a tag");
  return Crypto::toHex(std::string_view(reinterpret_cast<const char*>(out), outLength));
}
