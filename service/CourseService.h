// The course web service's commands: reads the envelope (time, token, parent, command), checks
// the clock and the token, runs the command against the store and builds the JSON answer with
// "status" and "result" as the player reads them.
#pragma once

#include "CourseActivities.h"
#include "DigestVault.h"
#include "FormFields.h"
#include "Mailer.h"
#include "ServiceError.h"
#include "SignInThrottle.h"
#include "Store.h"
#include "TokenLedger.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

class CourseService {
 public:
  struct Config {
    std::string sharedKey = "OvanKey14";
    std::string appVersion = "1.4.0";
    // The activities whose results are kept.
    CourseActivities activities = CourseActivities::builtIn();
  };
  using Clock = std::function<std::int64_t()>;

  // vClock gives the service's time in seconds since 1970 (the system clock unless a test sets
  // another).
  CourseService(Config vConfig, Store& vStore, const DigestVault& vVault, Mailer& vMailer,
                Clock vClock = {});
  ~CourseService();
  CourseService(const CourseService&) = delete;
  CourseService& operator=(const CourseService&) = delete;

  // How a request went, for the log and the metrics: the answer's status and, for "fail", its
  // code.
  struct Outcome {
    const char* status = "success";
    int code = 0;
  };
  // The answer's JSON text.
  std::string handle(const FormFields& vFields, const std::string& vRemoteAddress,
                     Outcome* vOutcome = nullptr);
  // The answer, when the request can be answered without waiting on the database: an
  // AccountSync whose family the store holds in memory, or a request refused before its
  // command. Nothing when it needs handle() on a thread that may wait.
  std::optional<std::string> answerNow(const FormFields& vFields, const std::string& vRemoteAddress,
                                       Outcome* vOutcome = nullptr);

  // A sign-in with the password itself (the parents' pages), through the SignIn command's own
  // checks and throttle: the parent, or the error SignIn would answer. A temporary password
  // signs in with vTemporary set, as SignIn's "password_update" does.
  struct PasswordSignIn {
    std::optional<Store::Parent> parent;
    ServiceError::Code refusal = ServiceError::WrongSignIn;
    bool temporary = false;
  };
  PasswordSignIn signInWithPassword(const std::string& vEmail, const std::string& vPassword,
                                    const std::string& vRemoteAddress);
  // The service's time in seconds since 1970.
  std::int64_t now() const { return mClock(); }

  static constexpr std::int64_t kClockWindow = 60;
  static constexpr std::size_t kMaxChildren = 3;

 private:
  struct Request;
  struct Caller;
  using Command = std::string (CourseService::*)(const Request&);

  // handle() and answerNow(): with vNowOnly nothing that may wait runs, and nothing is answered
  // when the command needs it.
  std::optional<std::string> respond(const FormFields& vFields, const std::string& vRemoteAddress,
                                     Outcome* vOutcome, bool vNowOnly);

  std::string signIn(const Request& vRequest);
  // SignIn's checks: the address, the throttle, the password's or the temporary digest; throws
  // the refusal. Counts the failure or clears the count.
  Store::Parent checkSignIn(const Request& vRequest, bool& vTemporary);
  void forgetTemporary(const Store::Parent& vParent);
  std::string signUp(const Request& vRequest);
  std::string forgetPassword(const Request& vRequest);
  std::string changePassword(const Request& vRequest);
  std::string accountSync(const Request& vRequest);
  static std::string accountAnswer(const Store::Parent& vParent);
  std::string createChild(const Request& vRequest);
  std::string deleteChild(const Request& vRequest);
  std::string resultSync(const Request& vRequest);
  std::string retrieveGameAccessData(const Request& vRequest);
  std::string updateGameAccessData(const Request& vRequest);
  std::string retrieveAppVersion(const Request& vRequest);

  // Which of the parent's digests made the token: the password's, the temporary password's, or
  // neither (empty).
  std::string matchingDigest(const Store::Parent& vParent, const Request& vRequest,
                             bool vTemporaryToo, bool& vTemporary) const;
  // vWithChildren reads the parent's children along with the parent.
  Caller authenticate(const Request& vRequest, bool vTemporaryToo, bool vWithChildren = false);
  // The same checks on the parent as already read; nothing: no such parent.
  Caller authenticateAs(const Request& vRequest, std::optional<Store::Parent> vParent,
                        bool vTemporaryToo);
  // Those checks, which claim the token; answers the digest that made it. vParent null: no such
  // parent.
  std::string checkCaller(const Request& vRequest, const Store::Parent* vParent,
                          bool vTemporaryToo);
  // vSharedKey: the key of the account on the caller's address on the database shared with
  // other services (sharedKey).
  void claimToken(std::int64_t vParentId, const Request& vRequest, const std::string& vSharedKey);
  // Counts a failed check here (vKey) and, with other services, on the database (vSharedKey, may
  // be empty); answers whether the key or the address had reached its limit on another service
  // already.
  bool countFailure(const std::string& vKey, const std::string& vSharedKey,
                    const Request& vRequest);
  // On the database the account is the parent's number, which the envelope carries, so that the
  // time can be claimed, with the account's and the address's blocks, before the parent is read.
  static std::string sharedKey(std::int64_t vParentId, const std::string& vAddress);
  // Starts the claim on the database beside the read of the parent, unless the caller's address
  // failed too often here: its guesses must not hold a parent's times even for a moment.
  void claimAhead(const Request& vRequest);
  // A request refused after its claim gives the time back.
  void dropAhead(const Request& vRequest);
  std::int64_t ownedChild(const Request& vRequest, const Caller& vCaller);
  void sendTemporaryPassword(const Store::Parent& vParent, std::int64_t vNow);

  Config mConfig;
  Store& mStore;
  const DigestVault& mVault;
  Mailer& mMailer;
  Clock mClock;
  TokenLedger mLedger;
  SignInThrottle mThrottle;
  SignInThrottle mMailLimit;
  std::map<std::string, Command> mCommands;
};
