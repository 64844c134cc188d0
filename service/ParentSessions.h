// The sessions of the parents' pages: a random secret in the browser's cookie, only its hash in
// the database (so that a copy of the database opens no session), ended after an hour without a
// page. In the database rather than in memory, so that every service on one database knows them
// and a restart signs nobody out.
#pragma once

#include "Store.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class ParentSessions {
 public:
  using Clock = std::function<std::int64_t()>;
  static constexpr std::int64_t kIdleSeconds = 3600;

  ParentSessions(Store& vStore, Clock vClock) : mStore(vStore), mClock(std::move(vClock)) {}

  struct Session {
    std::int64_t parentId = 0;
    // The token every form of the session carries.
    std::string csrf;
  };
  // A new session; answers its secret for the cookie.
  std::string open(std::int64_t vParentId);
  // The session of a cookie's secret, nothing when there is none or it has been idle too long;
  // a page seen keeps it open.
  std::optional<Session> find(const std::string& vSecret);
  void close(const std::string& vSecret);

  // 256 random bits from OpenSSL's generator, as 64 hexadecimal digits.
  static std::string newSecret();

 private:
  static bool wellFormed(const std::string& vSecret);

  Store& mStore;
  Clock mClock;
};
