// Session secrets and their lifetime; the rows live in the store's parent_sessions table.
#include "ParentSessions.h"

#include "Crypto.h"

namespace {

// A page seen within this long of the last one does not write the time again: the idle hour is
// kept to within a minute, and reading pages costs no write each.
constexpr std::int64_t kTouchSeconds = 60;

}  // namespace

std::string ParentSessions::newSecret() {
  return Crypto::toHex(Crypto::randomBytes(32));
}

bool ParentSessions::wellFormed(const std::string& vSecret) {
  return Crypto::isDigestText(vSecret);
}

std::string ParentSessions::open(std::int64_t vParentId) {
  std::string secret = newSecret();
  std::int64_t now = mClock();
  mStore.createSession(Crypto::sha256Hex(secret), vParentId, newSecret(), now, now - kIdleSeconds);
  return secret;
}

std::optional<ParentSessions::Session> ParentSessions::find(const std::string& vSecret) {
  if (!wellFormed(vSecret)) return std::nullopt;
  std::string hash = Crypto::sha256Hex(vSecret);
  auto row = mStore.session(hash);
  if (!row) return std::nullopt;
  std::int64_t now = mClock();
  if (now - row->lastSeen > kIdleSeconds) {
    mStore.endSession(hash);
    return std::nullopt;
  }
  if (now - row->lastSeen >= kTouchSeconds) mStore.touchSession(hash, now);
  return Session{row->parentId, std::move(row->csrf)};
}

void ParentSessions::close(const std::string& vSecret) {
  if (wellFormed(vSecret)) mStore.endSession(Crypto::sha256Hex(vSecret));
}
