// OpenSSL EVP behind the service's hash, cipher and random calls.
#include "Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <memory>
#include <stdexcept>

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Fetched once: a call with the library's built-in EVP_sha256() looks the algorithm up in the
// provider store each time, under a lock the request threads share.
const EVP_MD* sha256() {
  static const EVP_MD* md = [] {
    const EVP_MD* fetched = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    // The built-in digest is the fallback when the fetch fails, so hashing still works. The
    // fetched object is kept until the process ends, because every later call shares this one
    // pointer.
    return fetched ? fetched : EVP_sha256();
  }();
  return md;
}

const EVP_CIPHER* aes128EcbCipher() {
  static const EVP_CIPHER* cipher = [] {
    const EVP_CIPHER* fetched = EVP_CIPHER_fetch(nullptr, "AES-128-ECB", nullptr);
    return fetched ? fetched : EVP_aes_128_ecb();
  }();
  return cipher;
}

// Brings any key text to the 16 bytes AES-128 needs: a 9-character key gains seven spaces, and a
// 20-character key loses its last four characters.
std::string clientKey(std::string_view vKeyText) {
  std::string key(vKeyText.substr(0, 16));
  key.resize(16, ' ');
  return key;
}

// Runs both directions, and throws when OpenSSL fails. The input must be whole 16-byte blocks:
// both callers see to that, one by refusing other lengths and the other by filling up with zeros.
std::string aes128Ecb(std::string_view vKeyText, std::string_view vInput, bool vEncrypt) {
  CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  std::string key = clientKey(vKeyText);
  if (!ctx || EVP_CipherInit_ex(ctx.get(), aes128EcbCipher(), nullptr,
                                reinterpret_cast<const unsigned char*>(key.data()), nullptr,
                                vEncrypt ? 1 : 0) != 1)
    throw std::runtime_error("AES-128 could not be set up");
  // The client fills up with zero bytes, which the callers add and remove themselves. With
  // OpenSSL's own padding left on, decryption would reject such text and encryption would append a
  // further block.
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  // One block of spare room covers the most that the update and final calls may write beyond the
  // input's length; the resize below cuts the text to what was really written.
  std::string out(vInput.size() + 16, '\0');
  int written = 0;
  int last = 0;
  if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                       reinterpret_cast<const unsigned char*>(vInput.data()),
                       static_cast<int>(vInput.size())) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + written,
                         &last) != 1)
    throw std::runtime_error("AES-128 failed");
  out.resize(static_cast<std::size_t>(written + last));
  return out;
}

// The value of each character as a hex digit, or -1: read for every sealed digest a request
// opens, where a test per character cost more than the cipher.
constexpr std::array<signed char, 256> kHexValues = [] {
  std::array<signed char, 256> values{};
  // The fill comes first, so that all characters not set below count as invalid. A plain zero
  // would make them pass for the digit 0.
  values.fill(-1);
  for (int c = 0; c < 10; ++c) values['0' + c] = static_cast<signed char>(c);
  for (int c = 0; c < 6; ++c) {
    values['a' + c] = static_cast<signed char>(10 + c);
    values['A' + c] = static_cast<signed char>(10 + c);
  }
  return values;
}();

}  // namespace

std::string Crypto::sha256Hex(std::string_view vText) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(vText.data(), vText.size(), digest, &length, sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 failed");
  return toHex(std::string_view(reinterpret_cast<const char*>(digest), length));
}

std::optional<std::string> Crypto::aes128EcbDecryptHex(std::string_view vKeyText,
                                                       std::string_view vHex) {
  auto bytes = fromHex(vHex);
  // Bad hexadecimal, empty text and partial blocks are answered with nothing rather than an
  // exception, so that malformed input stays apart from a cipher failure, which throws.
  if (!bytes || bytes->empty() || bytes->size() % 16 != 0) return std::nullopt;
  std::string plain = aes128Ecb(vKeyText, *bytes, false);
  while (!plain.empty() && plain.back() == '\0') plain.pop_back();
  // The padding carries no length, so zero bytes that ended the original text are gone as well,
  // and a text of nothing but zeros comes back empty.
  return plain;
}

std::string Crypto::aes128EcbEncryptHex(std::string_view vKeyText, std::string_view vPlain) {
  std::string padded(vPlain);
  // Rounds up to whole blocks: 20 bytes become 32, while 16 stay 16 and gain no extra block.
  padded.resize((padded.size() + 15) / 16 * 16, '\0');
  // Empty text has no blocks to encrypt. The empty result does not make the round trip, since
  // aes128EcbDecryptHex answers nothing for it.
  if (padded.empty()) return "";
  return toHex(aes128Ecb(vKeyText, padded, true));
}

std::string Crypto::randomBytes(std::size_t vCount) {
  std::string out(vCount, '\0');
  if (vCount > 0 &&
      RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(vCount)) != 1)
    throw std::runtime_error("the random source failed");
  return out;
}

std::string Crypto::toHex(std::string_view vBytes) {
  static const char* const kDigits = "0123456789abcdef";
  std::string out;
  out.reserve(vBytes.size() * 2);
  // Read as unsigned char, because a negative char would index outside the digits. The byte 0xAF
  // gives 10 and 15, hence "af".
  for (unsigned char c : vBytes) {
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 15]);
  }
  return out;
}

std::optional<std::string> Crypto::fromHex(std::string_view vHex) {
  if (vHex.size() % 2 != 0) return std::nullopt;
  std::string out(vHex.size() / 2, '\0');
  int bad = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    int hi = kHexValues[static_cast<unsigned char>(vHex[2 * i])];
    int lo = kHexValues[static_cast<unsigned char>(vHex[2 * i + 1])];
    // Valid digits are 0 to 15 and leave the sign bit clear, while a single -1 sets it for good.
    // For "4g" the values are 4 and -1, so bad ends negative and the whole text is refused after
    // the loop.
    bad |= hi | lo;
    out[i] = static_cast<char>((hi << 4) | (lo & 15));
  }
  if (bad < 0) return std::nullopt;
  return out;
}

bool Crypto::constantTimeEquals(std::string_view vA, std::string_view vB) {
  // The length test also guards the comparison, which reads the same number of bytes from both
  // texts.
  return vA.size() == vB.size() && CRYPTO_memcmp(vA.data(), vB.data(), vA.size()) == 0;
}

// Upper-case digits fail here although fromHex takes them; toHex writes lower case, so the output
// of sha256Hex passes.
bool Crypto::isDigestText(std::string_view vText) {
  if (vText.size() != 64) return false;
  for (char c : vText)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}
