// The commands of the course web service and the checks every request goes through.
#include "CourseService.h"

#include "Crypto.h"
#include "ResultListReader.h"
#include "ServiceError.h"

#include <chrono>
#include <future>
#include <iostream>

namespace {

using json = nlohmann::json;

constexpr std::int64_t kTemporaryLifeSeconds = 3600;
constexpr std::size_t kMaxNameCharacters = 100;
constexpr std::size_t kTemporaryLength = 10;

// The answer to a request whose time lies outside the window, or whose token was used already.
struct TimeSync {
  std::int64_t diff;
};

std::string answer(const char* vStatus, const json& vResult) {
  return json{{"status", vStatus}, {"result", vResult}}.dump();
}

std::string success(const json& vResult) {
  return answer("success", vResult);
}

std::string fail(int vCode, const std::string& vMessage) {
  return answer("fail", {{"msg", vMessage}, {"error_code", vCode}});
}

std::string timeSync(std::int64_t vDiff) {
  return answer("time_sync", {{"time_diff", vDiff}});
}

std::int64_t systemSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Lower-cased, and only what can be written into a mail header and an SMTP command unchanged.
std::optional<std::string> normalisedEmail(std::string v) {
  auto a = v.find_first_not_of(' ');
  auto b = v.find_last_not_of(' ');
  if (a == std::string::npos) return std::nullopt;
  v = v.substr(a, b - a + 1);
  if (v.size() < 3 || v.size() > 254) return std::nullopt;
  auto at = v.find('@');
  if (at == std::string::npos || at == 0 || at > 64 || v.find('@', at + 1) != std::string::npos)
    return std::nullopt;
  std::string domain = v.substr(at + 1);
  if (domain.empty() || domain.find('.') == std::string::npos || domain.front() == '.' ||
      domain.back() == '.')
    return std::nullopt;
  for (char& c : v) {
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7f || std::string_view("<>()[]\\,;:\"").find(c) != std::string::npos)
      return std::nullopt;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return v;
}

// Characters a person sees: valid UTF-8 counted by code point, no control characters.
bool isName(const std::string& v, std::size_t vMaxCharacters) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < v.size();) {
    auto c = static_cast<unsigned char>(v[i]);
    std::size_t len = c < 0x80         ? 1
                      : (c >> 5) == 6  ? 2
                      : (c >> 4) == 14 ? 3
                      : (c >> 3) == 30 ? 4
                                       : 0;
    if (len == 0 || i + len > v.size()) return false;
    std::uint32_t cp = len == 1 ? c : c & (0x7f >> len);
    for (std::size_t k = 1; k < len; ++k) {
      auto d = static_cast<unsigned char>(v[i + k]);
      if ((d >> 6) != 2) return false;
      cp = (cp << 6) | (d & 0x3f);
    }
    static const std::uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
    if (cp < 0x20 || cp == 0x7f || (cp >= 0x80 && cp < 0xa0)) return false;
    i += len;
    ++count;
  }
  return count > 0 && count <= vMaxCharacters;
}

std::string trimmed(const std::string& v) {
  auto a = v.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return v.substr(a, v.find_last_not_of(' ') - a + 1);
}

json accessRecord(int vUnit) {
  return {{"access_level", (vUnit + 3) / 4}, {"access_unit", vUnit}};
}

}  // namespace

struct CourseService::Request {
  const FormFields& fields;
  const std::string& remote;
  std::string nowText;
  std::int64_t now = 0;
  std::int64_t serverNow = 0;
  std::string token;
  std::int64_t parentId = 0;
  // The claim on the database that runs beside the read of the parent.
  mutable std::optional<std::future<SharedLedger::Claim>> ahead;

  std::string field(const std::string& vName) const {
    auto v = fields.get(vName);
    if (!v)
      throw ServiceError(ServiceError::InvalidData, "The field \"" + vName + "\" is missing.");
    return *v;
  }
  std::int64_t number(const std::string& vName) const {
    auto n = FormFields::wholeNumber(field(vName), INT32_MAX);
    if (!n)
      throw ServiceError(ServiceError::InvalidData,
                         "The field \"" + vName + "\" must be a whole number.");
    return *n;
  }
};

struct CourseService::Caller {
  Store::Parent parent;
  std::string digest;
};

CourseService::CourseService(Config vConfig, Store& vStore, const DigestVault& vVault,
                             Mailer& vMailer, Clock vClock)
    : mConfig(std::move(vConfig)),
      mStore(vStore),
      mVault(vVault),
      mMailer(vMailer),
      mClock(vClock ? std::move(vClock) : Clock(systemSeconds)),
      mLedger(kClockWindow, mClock(), mStore.tokenReservations(mClock()),
              [this](std::int64_t vParentId, std::int64_t vUntil) {
                mStore.reserveTokens(vParentId, vUntil);
              }),
      mThrottle(SharedLedger::Limits{}.keyLimit, SharedLedger::Limits{}.sourceLimit,
                std::chrono::seconds(SharedLedger::Limits{}.windowSeconds)),
      mMailLimit(3, 30, std::chrono::hours(1)) {
  mCommands = {{"SignIn", &CourseService::signIn},
               {"SignUp", &CourseService::signUp},
               {"ForgetPassword", &CourseService::forgetPassword},
               {"ChangePassword", &CourseService::changePassword},
               {"AccountSync", &CourseService::accountSync},
               {"CreateChild", &CourseService::createChild},
               {"DeleteChild", &CourseService::deleteChild},
               {"ResultSync", &CourseService::resultSync},
               {"RetrieveGameAccessData", &CourseService::retrieveGameAccessData},
               {"UpdateGameAccessData", &CourseService::updateGameAccessData},
               {"RetrieveAppVersion", &CourseService::retrieveAppVersion}};
}

CourseService::~CourseService() {
  // Work on the mail thread uses this service's store and key.
  mMailer.waitIdle();
}

std::string CourseService::handle(const FormFields& vFields, const std::string& vRemoteAddress,
                                  Outcome* vOutcome) {
  return *respond(vFields, vRemoteAddress, vOutcome, false);
}

std::optional<std::string> CourseService::answerNow(const FormFields& vFields,
                                                    const std::string& vRemoteAddress,
                                                    Outcome* vOutcome) {
  return respond(vFields, vRemoteAddress, vOutcome, true);
}

std::optional<std::string> CourseService::respond(const FormFields& vFields,
                                                  const std::string& vRemoteAddress,
                                                  Outcome* vOutcome, bool vNowOnly) {
  Outcome ignored;
  Outcome& outcome = vOutcome ? *vOutcome : ignored;
  std::string command;
  try {
    Request r{vFields, vRemoteAddress, {}, 0, 0, {}, 0, {}};
    auto now = vFields.get("xNow");
    auto token = vFields.get("xToken");
    auto parent = vFields.get("parent_id");
    auto name = vFields.get("Command");
    if (!now || !token || !parent || !name)
      throw ServiceError(ServiceError::Malformed,
                         "The request lacks xNow, xToken, parent_id or Command.");
    auto nowValue = FormFields::wholeNumber(*now, UINT32_MAX);
    auto parentValue = FormFields::wholeNumber(*parent, INT32_MAX);
    if (!nowValue || !parentValue)
      throw ServiceError(ServiceError::Malformed, "xNow and parent_id must be whole numbers.");
    r.nowText = *now;
    r.now = *nowValue;
    r.token = *token;
    r.parentId = *parentValue;
    r.serverNow = mClock();
    command = *name;
    if (r.now > r.serverNow + kClockWindow || r.now < r.serverNow - kClockWindow) {
      outcome.status = "time_sync";
      return timeSync(r.serverNow - r.now);
    }
    auto it = mCommands.find(command);
    if (it == mCommands.end())
      throw ServiceError(ServiceError::UnknownCommand, "The service does not know this command.");
    if (vNowOnly) {
      // A time ahead of the clock may need a reservation written first.
      auto family =
          it->second == &CourseService::accountSync && !mStore.shared() && r.now <= r.serverNow
              ? mStore.familyInMemory(r.parentId)
              : nullptr;
      if (!family) return std::nullopt;
      checkCaller(r, family.get(), false);
      return accountAnswer(*family);
    }
    return (this->*(it->second))(r);
  } catch (const TimeSync& sync) {
    outcome.status = "time_sync";
    return timeSync(sync.diff);
  } catch (const ServiceError& error) {
    outcome = {"fail", error.code()};
    return fail(error.code(), error.what());
  } catch (const std::invalid_argument& error) {
    outcome = {"fail", ServiceError::Malformed};
    return fail(ServiceError::Malformed, error.what());
  } catch (const std::exception& error) {
    outcome = {"fail", ServiceError::Unavailable};
    // Database and key failures: their texts name the failure, never a stored value.
    std::cerr << "ovan-service: " << (command.empty() ? "a request" : command)
              << " failed: " << error.what() << "\n";
    return fail(ServiceError::Unavailable,
                "The service could not complete the request. Please try again later.");
  }
}

std::string CourseService::matchingDigest(const Store::Parent& vParent, const Request& vRequest,
                                          bool vTemporaryToo, bool& vTemporary) const {
  vTemporary = false;
  auto digest = mVault.open(vParent.sealedDigest, vParent.email);
  if (!digest) throw std::runtime_error("a stored digest does not open with the key file");
  if (Crypto::constantTimeEquals(Crypto::sha256Hex(*digest + vRequest.nowText), vRequest.token))
    return *digest;
  if (vTemporaryToo && vParent.sealedTemporary && vParent.temporaryExpires > vRequest.serverNow) {
    auto temporary = mVault.open(*vParent.sealedTemporary, vParent.email);
    if (temporary && Crypto::constantTimeEquals(Crypto::sha256Hex(*temporary + vRequest.nowText),
                                                vRequest.token)) {
      vTemporary = true;
      return *temporary;
    }
  }
  return "";
}

bool CourseService::countFailure(const std::string& vKey, const std::string& vSharedKey,
                                 const Request& vRequest) {
  mThrottle.failed(vKey, vRequest.remote);
  SharedLedger* shared = mStore.shared();
  return shared &&
         shared->failed(vSharedKey, SignInThrottle::sourceOf(vRequest.remote), vRequest.serverNow);
}

std::string CourseService::sharedKey(std::int64_t vParentId, const std::string& vAddress) {
  return "parent " + std::to_string(vParentId) + '\n' + SignInThrottle::sourceOf(vAddress);
}

void CourseService::claimAhead(const Request& vRequest) {
  SharedLedger* shared = mStore.shared();
  if (!shared || vRequest.parentId <= 0 || vRequest.ahead || mThrottle.blocked("", vRequest.remote))
    return;
  vRequest.ahead = shared->claimLater(
      vRequest.parentId, vRequest.now, sharedKey(vRequest.parentId, vRequest.remote),
      SignInThrottle::sourceOf(vRequest.remote), vRequest.serverNow);
}

void CourseService::dropAhead(const Request& vRequest) {
  if (!vRequest.ahead) return;
  auto ahead = std::move(*vRequest.ahead);
  vRequest.ahead.reset();
  try {
    if (ahead.get() == SharedLedger::Claim::Used)
      mStore.shared()->release(vRequest.parentId, vRequest.now);
  } catch (const std::exception& error) {
    // The time stays taken: the parent's next request is told to move on by one second.
    std::cerr << "ovan-service: giving back a claimed time failed: " << error.what() << "\n";
  }
}

void CourseService::claimToken(std::int64_t vParentId, const Request& vRequest,
                               const std::string& vSharedKey) {
  auto next = mLedger.claim(vParentId, vRequest.now, vRequest.serverNow);
  // Another service on the database may have taken the time, or counted the failures that block
  // this caller; this one's ledger knows only its own requests.
  if (SharedLedger* shared = mStore.shared(); !next && shared) {
    std::optional<std::future<SharedLedger::Claim>> ahead;
    ahead.swap(vRequest.ahead);
    auto claim = ahead && vParentId == vRequest.parentId
                     ? ahead->get()
                     : shared->claim(vParentId, vRequest.now, vSharedKey,
                                     SignInThrottle::sourceOf(vRequest.remote), vRequest.serverNow);
    switch (claim) {
      case SharedLedger::Claim::Used:
        return;
      case SharedLedger::Claim::Taken:
        next = shared->nextFree(vParentId, vRequest.now);
        break;
      case SharedLedger::Claim::Blocked:
        throw ServiceError(ServiceError::Throttled,
                           "Too many failed sign-ins. Please try again later.");
    }
  }
  if (!next) return;
  if (*next > vRequest.serverNow + kClockWindow)
    throw ServiceError(ServiceError::Unavailable,
                       "Too many requests at once. Please try again in a minute.");
  throw TimeSync{*next - vRequest.now};
}

CourseService::Caller CourseService::authenticate(const Request& vRequest, bool vTemporaryToo,
                                                  bool vWithChildren) {
  claimAhead(vRequest);
  std::optional<Store::Parent> parent;
  if (vRequest.parentId > 0)
    parent = vWithChildren ? mStore.parentWithChildren(vRequest.parentId)
                           : mStore.parentById(vRequest.parentId);
  return authenticateAs(vRequest, std::move(parent), vTemporaryToo);
}

CourseService::Caller CourseService::authenticateAs(const Request& vRequest,
                                                    std::optional<Store::Parent> vParent,
                                                    bool vTemporaryToo) {
  std::string digest = checkCaller(vRequest, vParent ? &*vParent : nullptr, vTemporaryToo);
  return {std::move(*vParent), std::move(digest)};
}

std::string CourseService::checkCaller(const Request& vRequest, const Store::Parent* vParent,
                                       bool vTemporaryToo) {
  if (!vParent) {
    dropAhead(vRequest);
    throw ServiceError(ServiceError::UnknownAccount,
                       "This account is not known. Please sign in again.");
  }
  // The account with the caller's address is the key, never the parent's number alone, which
  // anyone can count: a stranger's bad tokens block only the stranger's own tries.
  std::string key = SignInThrottle::pairKey(vParent->email, vRequest.remote);
  if (mThrottle.blocked(key, vRequest.remote)) {
    dropAhead(vRequest);
    throw ServiceError(ServiceError::Throttled,
                       "Too many failed sign-ins. Please try again later.");
  }
  bool temporary = false;
  std::string digest = matchingDigest(*vParent, vRequest, vTemporaryToo, temporary);
  if (digest.empty()) {
    dropAhead(vRequest);
    if (countFailure(key, sharedKey(vParent->id, vRequest.remote), vRequest))
      throw ServiceError(ServiceError::Throttled,
                         "Too many failed sign-ins. Please try again later.");
    throw ServiceError(ServiceError::TokenMismatch,
                       "Your sign-in is no longer valid. Please sign in again.");
  }
  claimToken(vParent->id, vRequest, sharedKey(vParent->id, vRequest.remote));
  return digest;
}

std::int64_t CourseService::ownedChild(const Request& vRequest, const Caller& vCaller) {
  std::int64_t child = vRequest.number("child_id");
  if (!mStore.ownsChild(vCaller.parent.id, child))
    throw ServiceError(ServiceError::UnknownChild, "This child is not known.");
  return child;
}

Store::Parent CourseService::checkSignIn(const Request& r, bool& vTemporary) {
  static const std::string kWrong = "The e-mail address or the password is not correct.";
  auto email = normalisedEmail(r.field("email"));
  // Only a valid address (at most 254 bytes) is part of a key; any other text counts against the
  // caller's address alone.
  std::string key = email ? SignInThrottle::pairKey(*email, r.remote) : "";
  if (mThrottle.blocked(key, r.remote))
    throw ServiceError(ServiceError::Throttled,
                       "Too many failed sign-ins. Please try again later.");
  auto parent = email ? mStore.parentByEmail(*email) : std::nullopt;
  vTemporary = false;
  std::string digest = parent ? matchingDigest(*parent, r, true, vTemporary) : "";
  // An address that names no account counts against the address alone on the database.
  std::string shared = parent ? sharedKey(parent->id, r.remote) : "";
  if (digest.empty()) {
    if (countFailure(key, shared, r))
      throw ServiceError(ServiceError::Throttled,
                         "Too many failed sign-ins. Please try again later.");
    throw ServiceError(ServiceError::WrongSignIn, kWrong);
  }
  mThrottle.succeeded(key);
  return std::move(*parent);
}

std::string CourseService::signIn(const Request& r) {
  bool temporary = false;
  Store::Parent parent = checkSignIn(r, temporary);
  // The claim checks the blocks of the other services before their counts are cleared.
  std::string shared = sharedKey(parent.id, r.remote);
  claimToken(parent.id, r, shared);
  if (SharedLedger* ledger = mStore.shared()) ledger->succeeded(shared);
  if (temporary) return answer("password_update", {{"parent_id", parent.id}});
  forgetTemporary(parent);
  return success({{"parent_id", parent.id}});
}

void CourseService::forgetTemporary(const Store::Parent& vParent) {
  // The parent remembered the password: a reset asked for meanwhile is dropped.
  if (vParent.sealedTemporary) mStore.setTemporary(vParent.id, std::nullopt, 0);
}

CourseService::PasswordSignIn CourseService::signInWithPassword(const std::string& vEmail,
                                                                const std::string& vPassword,
                                                                const std::string& vRemote) {
  FormFields fields;
  fields.add("email", vEmail);
  // The token the player would send for this password at this second: the same check of the
  // same digests. It travels nowhere, so it claims no request time.
  Request r{fields, vRemote, {}, 0, mClock(), {}, 0, {}};
  r.now = r.serverNow;
  r.nowText = std::to_string(r.now);
  r.token = Crypto::sha256Hex(Crypto::sha256Hex(vPassword) + r.nowText);
  PasswordSignIn out;
  try {
    Store::Parent parent = checkSignIn(r, out.temporary);
    // The other services on the database may have blocked this caller: the sign-in command
    // hears of it through its claim, which the pages do not make.
    if (SharedLedger* ledger = mStore.shared()) {
      std::string shared = sharedKey(parent.id, r.remote);
      if (ledger->blocked(shared, SignInThrottle::sourceOf(r.remote), r.serverNow))
        throw ServiceError(ServiceError::Throttled,
                           "Too many failed sign-ins. Please try again later.");
      ledger->succeeded(shared);
    }
    out.parent = std::move(parent);
    if (!out.temporary) forgetTemporary(*out.parent);
  } catch (const ServiceError& error) {
    out.refusal = error.code();
  }
  return out;
}

std::string CourseService::signUp(const Request& r) {
  auto email = normalisedEmail(r.field("email"));
  if (!email) throw ServiceError(ServiceError::InvalidData, "Please enter a valid e-mail address.");
  auto digest = Crypto::aes128EcbDecryptHex(mConfig.sharedKey, r.field("password"));
  // The token is made from the same digest: a mismatch means the two sides hold different keys.
  if (!digest || !Crypto::isDigestText(*digest) ||
      !Crypto::constantTimeEquals(Crypto::sha256Hex(*digest + r.nowText), r.token))
    throw ServiceError(ServiceError::UnreadablePassword,
                       "The password could not be read. Please try again.");
  std::string first = trimmed(r.field("first_name"));
  std::string last = trimmed(r.field("last_name"));
  if (!isName(first, kMaxNameCharacters) || !isName(last, kMaxNameCharacters))
    throw ServiceError(ServiceError::InvalidData, "Please fill in all the fields.");
  auto country = r.fields.get("country_id");
  auto countryId = country ? FormFields::wholeNumber(*country, INT32_MAX) : std::nullopt;
  if (!countryId || !mStore.hasCountry(*countryId))
    throw ServiceError(ServiceError::InvalidData, "Please choose a country from the list.");
  auto id = mStore.createParent({*email, first, last, *countryId, mVault.seal(*digest, *email)});
  // A taken address answers like a new one, and gets a mail as a new one does: only its owner
  // hears of the attempt.
  if (mMailLimit.blocked(*email, r.remote)) return success(json::object());
  mMailLimit.failed(*email, r.remote);
  if (id)
    mMailer.send(*email, "Welcome to Ovan",
                 "Welcome to Ovan, " + first +
                     "!\r\nYour account is ready: sign in with this e-mail address and your "
                     "password, then add your children and start to play.\r\nIf you did not "
                     "sign up, someone gave your address by mistake; you can ignore this mail.");
  else
    mMailer.send(*email, "Your Ovan account",
                 "Someone asked to open an Ovan account with this e-mail address, which already "
                 "has one.\r\nIf it was you, sign in with your password, or ask for a new "
                 "password on the sign-in form.\r\nIf it was not you, you can ignore this mail.");
  return success(json::object());
}

void CourseService::sendTemporaryPassword(const Store::Parent& vParent, std::int64_t vNow) {
  static const std::string kLetters = "abcdefghjkmnpqrstuvwxyz23456789";
  std::string password;
  // Bytes past the largest multiple of the alphabet are skipped, so every letter is as likely.
  const auto limit = static_cast<unsigned char>(256 - 256 % kLetters.size());
  while (password.size() < kTemporaryLength)
    for (unsigned char c : Crypto::randomBytes(16))
      if (c < limit && password.size() < kTemporaryLength)
        password.push_back(kLetters[c % kLetters.size()]);
  std::string digest = Crypto::sha256Hex(password);
  mStore.setTemporary(vParent.id, mVault.seal(digest, vParent.email), vNow + kTemporaryLifeSeconds);
  mMailer.send(vParent.email, "Your new Ovan password",
               "Your temporary password is: " + password +
                   "\r\nSign in with it within an hour; you will then choose a new password.\r\n"
                   "If you did not ask for it, ignore this mail: your password is unchanged.");
}

std::string CourseService::forgetPassword(const Request& r) {
  auto email = normalisedEmail(r.field("email"));
  // The answer goes before the address is even looked up: a known address takes a durable write
  // and an unknown one none, and the time of the answer would tell which.
  if (email && !mMailLimit.blocked(*email, r.remote)) {
    mMailLimit.failed(*email, r.remote);
    mMailer.later([this, address = *email, now = r.serverNow] {
      if (auto parent = mStore.parentByEmail(address)) sendTemporaryPassword(*parent, now);
    });
  }
  return success(json::object());
}

std::string CourseService::changePassword(const Request& r) {
  Caller caller = authenticate(r, true);
  auto email = normalisedEmail(r.field("email"));
  if (!email || *email != caller.parent.email)
    throw ServiceError(ServiceError::TokenMismatch,
                       "Your sign-in is no longer valid. Please sign in again.");
  auto digest = Crypto::aes128EcbDecryptHex(caller.digest.substr(0, 16), r.field("new_password"));
  if (!digest || !Crypto::isDigestText(*digest))
    throw ServiceError(ServiceError::UnreadablePassword,
                       "The password could not be read. Please try again.");
  mStore.setDigest(caller.parent.id, mVault.seal(*digest, caller.parent.email));
  return success({{"parent_id", caller.parent.id}});
}

std::string CourseService::accountSync(const Request& r) {
  return accountAnswer(authenticate(r, false, true).parent);
}

std::string CourseService::accountAnswer(const Store::Parent& vParent) {
  // Written out directly, as a JSON tree writes it (keys in order): after ResultSync the answer
  // sent most often, and building the tree cost more than reading the parent.
  std::string text = R"({"result":{"child":[)";
  text.reserve(96 + vParent.children.size() * 64);
  bool first = true;
  for (const auto& c : vParent.children) {
    text += first ? R"({"full_name":)" : R"(,{"full_name":)";
    first = false;
    text += json(c.fullName).dump();
    text += R"(,"id":)";
    text += std::to_string(c.id);
    text += '}';
  }
  text += R"(],"parent_id":)";
  text += std::to_string(vParent.id);
  text += R"(},"status":"success"})";
  return text;
}

std::string CourseService::createChild(const Request& r) {
  Caller caller = authenticate(r, false);
  std::string name = trimmed(r.field("child_full_name"));
  if (!isName(name, kMaxNameCharacters))
    throw ServiceError(ServiceError::InvalidData, "Please enter the child's name.");
  auto id = mStore.createChild(caller.parent.id, name, kMaxChildren);
  if (!id) throw ServiceError(ServiceError::ChildLimit, "A parent can have at most 3 children.");
  return success({{"id", *id}, {"full_name", name}});
}

std::string CourseService::deleteChild(const Request& r) {
  Caller caller = authenticate(r, false);
  if (!mStore.deleteChild(caller.parent.id, r.number("child_id")))
    throw ServiceError(ServiceError::UnknownChild, "This child is not known.");
  return success(json::object());
}

std::string CourseService::resultSync(const Request& r) {
  auto child = FormFields::wholeNumber(r.field("child_id"), INT32_MAX);
  // Without a child's number the errors come in the order every command gives them.
  if (!child) {
    authenticate(r, false);
    child = r.number("child_id");
  }
  // The token is checked before the results read with the parent are used.
  claimAhead(r);
  auto read = r.parentId > 0 ? mStore.parentWithResults(r.parentId, *child) : std::nullopt;
  authenticateAs(r, read ? std::optional(std::move(read->parent)) : std::nullopt, false);
  auto& stored = read->results;
  if (!stored) throw ServiceError(ServiceError::UnknownChild, "This child is not known.");
  // Most lists are read without a JSON tree; the rest take the full parser and its checks.
  std::string offeredText = r.field("result");
  auto entries = ResultListReader::read(offeredText);
  if (!entries) {
    json offered = json::parse(offeredText, nullptr, false);
    if (!offered.is_number_integer() || offered.get<long long>() != 0) {
      try {
        entries = ResultEntry::listFromJson(offered);
      } catch (const std::invalid_argument& error) {
        throw ServiceError(ServiceError::InvalidData,
                           std::string("The results could not be read: ") + error.what());
      }
    }
  }
  // Only the course's activities are kept, so that a list holds one entry per activity at most
  // and its answer stays far below what the player takes (1 MiB). An entry for another activity
  // (of an older course, say) is left out, and the rest of the list is still kept.
  if (entries) {
    std::erase_if(*entries, [&](const ResultEntry& e) { return !mConfig.activities.has(e.guid); });
    mStore.mergeResults(*child, *stored, *entries, read->resultsVersion, r.serverNow);
  }
  // The list is written out directly: it is the largest answer, and the one sent most often.
  // Entries stored before the course bounded the lists are not answered.
  std::string text = R"({"status":"success","result":[)";
  text.reserve(text.size() + stored->size() * 110 + 2);
  bool first = true;
  for (const auto& e : *stored) {
    if (!mConfig.activities.has(e.guid)) continue;
    if (!first) text += ',';
    first = false;
    e.appendJson(text);
  }
  text += "]}";
  return text;
}

std::string CourseService::retrieveGameAccessData(const Request& r) {
  Caller caller = authenticate(r, false);
  return success(accessRecord(mStore.accessUnit(ownedChild(r, caller))));
}

std::string CourseService::updateGameAccessData(const Request& r) {
  Caller caller = authenticate(r, false);
  std::int64_t child = ownedChild(r, caller);
  json data = json::parse(r.field("data"), nullptr, false);
  auto unit = data.is_object() ? data.find("access_unit") : data.end();
  auto level = data.is_object() ? data.find("access_level") : data.end();
  if (unit == data.end() || level == data.end() || !unit->is_number_integer() ||
      !level->is_number_integer() || unit->get<long long>() < 1 || unit->get<long long>() > 41 ||
      level->get<long long>() != (unit->get<long long>() + 3) / 4)
    throw ServiceError(ServiceError::InvalidData,
                       "The progress must hold access_unit 1 to 41 and its access_level.");
  return success(
      accessRecord(mStore.raiseAccessUnit(child, static_cast<int>(unit->get<long long>()))));
}

std::string CourseService::retrieveAppVersion(const Request&) {
  return success({{"version", mConfig.appVersion}});
}
