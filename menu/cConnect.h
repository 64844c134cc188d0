// The client of the course's web service and the keeper of the parent's sign-in on the device:
// every command is one POST of form fields behind a time-and-token envelope.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Json.h"
#include "cObject.h"
#include "cSys.h"

class cConnect : public cObject {
 public:
  // Put in front of every store key, so that a test store can live beside the real one. Each new
  // client takes it from the setting "test-prefix".
  static inline std::string xTest;

  // The answers a caller may hear besides its own signal s, s + "Failed" and s + "Error".
  static inline const std::string Signal_ServiceFailed = "ServiceFailed";
  static inline const std::string Signal_UpdatePassword = "Update_Password";
  // The loader's answer to this client.
  static inline const std::string Signal_Connect = "Connect";

  // Error codes after which the parent is signed out.
  static constexpr int Error_TokenMismatch = 17;
  static constexpr int Error_UnknownAccount = 20;
  // How often "time_sync" is followed for one call, and how far the learned offset may go.
  static constexpr int TimeSync_MaxRounds = 2;
  static constexpr std::int32_t TimeSync_MaxOffset = 86400;

  explicit cConnect(const std::string& vUrl);

  bool pSignedIn() const { return mSignedIn; }
  std::int32_t pParentId() const { return mParentId; }
  const Json& pChildList() const { return mChildList; }
  std::int32_t pChildId() const { return mChildId; }
  const Json& pGameAccessData() const { return mGameAccessData; }
  // Read from the store at every access, for the current parent and child; null when absent.
  Json pResult() const;

  void fSignIn(cObject* vTarget, const std::string& vSignal, const std::string& vAccount,
               const std::string& vPassword);
  void fSignUp(cObject* vTarget, const std::string& vSignal, const std::string& vAccount,
               const std::string& vPassword, const FormFields& vData);
  void fForgetPassword(cObject* vTarget, const std::string& vSignal, const std::string& vAccount);
  void fChangePassword(cObject* vTarget, const std::string& vSignal,
                       const std::string& vNewPassword);
  void fAccountSync(cObject* vTarget, const std::string& vSignal);
  void fCreateChild(cObject* vTarget, const std::string& vSignal, const std::string& vChildName);
  void fDeleteChild(cObject* vTarget, const std::string& vSignal, std::int32_t vChildId);
  // vResult is a result list to offer, or the number 0 to only read the service's list.
  void fResultSync(cObject* vTarget, const std::string& vSignal, std::int32_t vChildId,
                   const Json& vResult);
  void fRetrieveGameAccessData(cObject* vTarget, const std::string& vSignal);
  void fUpdateGameAccessData(cObject* vTarget, const std::string& vSignal, std::int32_t vLevel,
                             std::int32_t vUnit);
  void fGetVersion(cObject* vTarget, const std::string& vSignal);

  // Forgets the sign-in on the device; the children's data stays for the next sign-in.
  void fSignOut();

  bool fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override;

 protected:
  // The device clock in milliseconds since 1970-01-01 00:00 UTC.
  virtual double fClock() const;

  std::string mUrl;
  std::int32_t mDeltaTime = 0;
  cObject* mTarget = nullptr;
  std::string mSignal;
  std::string mCommand;
  std::string mAccount;
  std::int32_t mParentId = 0;
  std::optional<std::string> mPassword;
  Json mChildList;
  std::int32_t mChildId = 0;
  Json mResult;
  Json mGameAccessData;
  bool mSignedIn = false;

 private:
  void fCall(cObject* vTarget, const std::string& vSignal, const std::string& vCommand,
             const FormFields& vFields);
  void fPost();
  void fStamp();
  void fOnAnswer(const std::string& vText);
  void fOnTimeSync(const Json& vAnswer, const std::string& vText);
  // Keeps what a "success" answer carries; false when the answer lacks it.
  bool fStoreSuccess(const Json& vResult);
  void fAnswer(const std::string& vSignal, const Value& vData);
  void fRefuse(const std::string& vWhy, const std::string& vText);

  static std::string fKey(const std::string& vName);
  std::string fParentKey(const std::string& vName) const;
  std::string fChildKey(const std::string& vName) const;

  const std::string kSecretKey;
  FormFields xData;
  std::string xNewPassword;
  int xTimeSyncs = 0;
  // A request is out and its answer not in yet; the pending call waits to be posted after it.
  bool xOnTheWire = false;
  bool xHeld = false;
};
