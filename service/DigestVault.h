// Seals the stored password digests with a key kept outside the database: AES-256-GCM, a fresh
// nonce per seal, and the owner's address bound in so that a sealed digest moved to another
// account no longer opens.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class DigestVault {
 public:
  // Reads the 32-byte key file, or creates it (mode 0600) when it does not exist yet.
  explicit DigestVault(const std::filesystem::path& vKeyFile);

  std::string seal(std::string_view vDigest, std::string_view vOwner) const;
  // Nothing when the text was not sealed with this key for this owner.
  std::optional<std::string> open(std::string_view vSealed, std::string_view vOwner) const;
  // HMAC-SHA256 (hexadecimal) of vText under a key drawn from this one for vPurpose alone: every
  // service on the database holds it, and nobody else can make it.
  std::string tag(std::string_view vPurpose, std::string_view vText) const;

 private:
  std::string mKey;
  // Tells the vaults apart for the decryption context each thread keeps keyed.
  std::uint64_t mId;
};
