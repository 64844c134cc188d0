// The web-service client: the envelope, the commands, what each answer stores and which signal
// the caller hears. Nothing here writes the digest, a token or an enciphered field to a log.
#include "cConnect.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "Error.h"
#include "ResultList.h"
#include "SyncStatus.h"
#include "cAES128.h"
#include "cSHA256.h"

namespace {

// A whole number within the signed 32-bit range, as the service sends identifiers.
std::optional<std::int32_t> wholeNumber(const Json& v) {
  if (!v.isNumber()) return std::nullopt;
  double d = v.asNumber();
  if (!std::isfinite(d) || std::trunc(d) != d || d < std::numeric_limits<std::int32_t>::min() ||
      d > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(d);
}

// "time_diff" comes as a number or as decimal text; the value is cut to the offset's bounds
// before it becomes an integer, so that no answer can overflow it.
std::optional<double> timeDiff(const Json& v) {
  if (v.isNumber()) return std::isfinite(v.asNumber()) ? std::optional(v.asNumber()) : std::nullopt;
  if (!v.isString()) return std::nullopt;
  const std::string& s = v.asString();
  std::size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
  if (i == s.size() || s.size() > 20) return std::nullopt;
  double n = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    n = n * 10 + (s[i] - '0');
  }
  return s[0] == '-' ? -n : n;
}

bool isChildList(const Json& v) {
  if (!v.isArray()) return false;
  for (const auto& c : v.asArray())
    if (!wholeNumber(c["id"]) || !c["full_name"].isString()) return false;
  return true;
}

bool isGameAccessData(const Json& v) {
  auto unit = wholeNumber(v["access_unit"]);
  return unit && *unit >= 1 && *unit <= 41 && wholeNumber(v["access_level"]);
}

std::string storedText(const std::string& vKey) {
  return cSys::fGetData(vKey).asString();
}

std::int32_t storedNumber(const std::string& vKey) {
  return wholeNumber(cSys::fGetData(vKey)).value_or(0);
}

}  // namespace

cConnect::cConnect(const std::string& vUrl)
    : mUrl(vUrl), kSecretKey(cSys::fGetSetting("shared-key")) {
  xTest = cSys::fGetSetting("test-prefix");
  mAccount = storedText(fKey("xAccount"));
  mParentId = storedNumber(fKey("xParentId"));
  if (Json p = cSys::fGetData(fKey("xPassword")); p.isString()) mPassword = p.asString();
  mChildList = cSys::fGetData(fParentKey("xChildList_"));
  mChildId = storedNumber(fParentKey("xChildId_"));
  mResult = cSys::fGetData(fChildKey("xResult_"));
  mGameAccessData = cSys::fGetData(fChildKey("xGameAccessData_"));
  mSignedIn = cSys::fGetData(fKey("xSignedIn")).asBool();
}

Json cConnect::pResult() const {
  return cSys::fGetData(fChildKey("xResult_"));
}

std::string cConnect::fKey(const std::string& vName) {
  return xTest + vName;
}

std::string cConnect::fParentKey(const std::string& vName) const {
  return fKey(vName + std::to_string(mParentId));
}

std::string cConnect::fChildKey(const std::string& vName) const {
  return fKey(vName + std::to_string(mParentId) + "_" + std::to_string(mChildId));
}

double cConnect::fClock() const {
  return std::chrono::duration<double, std::milli>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// ---- commands ----

void cConnect::fSignIn(cObject* vTarget, const std::string& vSignal, const std::string& vAccount,
                       const std::string& vPassword) {
  mAccount = vAccount;
  mPassword = cSHA256::fHash(vPassword);
  fCall(vTarget, vSignal, "SignIn", {{"email", vAccount}});
}

void cConnect::fSignUp(cObject* vTarget, const std::string& vSignal, const std::string& vAccount,
                       const std::string& vPassword, const FormFields& vData) {
  mAccount = vAccount;
  mPassword = cSHA256::fHash(vPassword);
  FormFields fields{{"email", vAccount}, {"password", cAES128::fEncrypt(kSecretKey, *mPassword)}};
  fields.insert(fields.end(), vData.begin(), vData.end());
  fCall(vTarget, vSignal, "SignUp", fields);
}

void cConnect::fForgetPassword(cObject* vTarget, const std::string& vSignal,
                               const std::string& vAccount) {
  fCall(vTarget, vSignal, "ForgetPassword", {{"email", vAccount}});
}

void cConnect::fChangePassword(cObject* vTarget, const std::string& vSignal,
                               const std::string& vNewPassword) {
  xNewPassword = cSHA256::fHash(vNewPassword);
  // The key is the old digest, of which the cipher takes the first 16 characters.
  fCall(vTarget, vSignal, "ChangePassword",
        {{"email", mAccount},
         {"new_password", cAES128::fEncrypt(mPassword.value_or("null"), xNewPassword)}});
}

void cConnect::fAccountSync(cObject* vTarget, const std::string& vSignal) {
  fCall(vTarget, vSignal, "AccountSync", {});
}

void cConnect::fCreateChild(cObject* vTarget, const std::string& vSignal,
                            const std::string& vChildName) {
  fCall(vTarget, vSignal, "CreateChild", {{"child_full_name", vChildName}});
}

void cConnect::fDeleteChild(cObject* vTarget, const std::string& vSignal, std::int32_t vChildId) {
  fCall(vTarget, vSignal, "DeleteChild", {{"child_id", std::to_string(vChildId)}});
}

void cConnect::fResultSync(cObject* vTarget, const std::string& vSignal, std::int32_t vChildId,
                           const Json& vResult) {
  mChildId = vChildId;
  // Only a list is kept before sending: the number 0 only asks, and a null would erase the
  // child's stored results.
  if (vResult.isArray()) {
    mResult = vResult;
    cSys::fSetData(fChildKey("xResult_"), mResult);
  }
  fCall(vTarget, vSignal, "ResultSync",
        {{"child_id", std::to_string(vChildId)}, {"result", vResult.dump()}});
}

void cConnect::fRetrieveGameAccessData(cObject* vTarget, const std::string& vSignal) {
  fCall(vTarget, vSignal, "RetrieveGameAccessData", {{"child_id", std::to_string(mChildId)}});
}

void cConnect::fUpdateGameAccessData(cObject* vTarget, const std::string& vSignal,
                                     std::int32_t vLevel, std::int32_t vUnit) {
  mGameAccessData = Json::Object{{"access_level", vLevel}, {"access_unit", vUnit}};
  cSys::fSetData(fChildKey("xGameAccessData_"), mGameAccessData);
  fCall(vTarget, vSignal, "UpdateGameAccessData",
        {{"child_id", std::to_string(mChildId)}, {"data", mGameAccessData.dump()}});
}

void cConnect::fGetVersion(cObject* vTarget, const std::string& vSignal) {
  fCall(vTarget, vSignal, "RetrieveAppVersion", {});
}

void cConnect::fSignOut() {
  cSys::fSetData(fKey("xAccount"));
  cSys::fSetData(fKey("xParentId"));
  cSys::fSetData(fKey("xPassword"));
  cSys::fSetData(fParentKey("xChildId_"));
  cSys::fSetData(fKey("xSignedIn"), false);
  mAccount.clear();
  mParentId = 0;
  mPassword.reset();
  mChildId = 0;
  mSignedIn = false;
  // A call still pending belonged to the parent who left: its answer is dropped, not kept under
  // keys of nobody.
  mTarget = nullptr;
  mCommand.clear();
  xHeld = false;
}

// ---- the call and its answer ----

void cConnect::fCall(cObject* vTarget, const std::string& vSignal, const std::string& vCommand,
                     const FormFields& vFields) {
  mTarget = vTarget;
  mSignal = vSignal;
  mCommand = vCommand;
  xTimeSyncs = 0;
  xLastDiff = std::numeric_limits<double>::infinity();
  xData = {{"xNow", ""},
           {"xToken", ""},
           {"parent_id", std::to_string(mParentId)},
           {"Command", vCommand}};
  xData.insert(xData.end(), vFields.begin(), vFields.end());
  // A call that takes over from one still on the wire goes out when that one's answer is in:
  // the answers carry nothing that tells them apart, and the old one must not pass for it.
  if (xOnTheWire) {
    xHeld = true;
    return;
  }
  fStamp();
  fPost();
}

// The time and the token: the first two fields of the envelope.
std::int64_t cConnect::pServiceTime() const {
  return static_cast<std::int64_t>(std::floor(fClock() / 1000)) + mDeltaTime;
}

void cConnect::fStamp() {
  std::int64_t seconds = pServiceTime();
  std::string now = std::to_string(static_cast<std::uint32_t>(seconds));
  xData[0].second = now;
  xData[1].second = cSHA256::fHash(mPassword.value_or("null") + now);
}

void cConnect::fPost() {
  xOnTheWire = true;
  cSys::fStartURLLoader(this, "", Signal_Connect, mUrl, false, "", xData);
}

bool cConnect::fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  const bool answer = vSignal == Signal_Connect, failure = vSignal == Signal_Connect + "-ERROR";
  if (!answer && !failure) return cObject::fOnSignal(vTarget, vSignal, vData);
  xOnTheWire = false;
  // The answer of a call that another took over is dropped, and the held call goes out.
  if (xHeld) {
    xHeld = false;
    fStamp();
    fPost();
    return false;
  }
  // An answer with no call pending belongs to nobody; it is dropped too.
  if (mCommand.empty()) return false;
  if (answer)
    fOnAnswer(vData.asText());
  else
    fAnswer(mSignal + "Error", vData);
  return false;
}

void cConnect::fOnAnswer(const std::string& vText) {
  Json answer;
  try {
    answer = Json::parse(vText);
  } catch (const Error&) {
    fRefuse("is not JSON", vText);
    return;
  }
  if (!answer.isObject()) {
    fRefuse("is not a JSON object", vText);
    return;
  }
  std::string status = answer["status"].asString();
  const Json& result = answer["result"];
  std::string signal = mSignal;
  if (status == "time_sync") {
    fOnTimeSync(answer, vText);
    return;
  }
  if (status == "success") {
    if (!fStoreSuccess(result)) {
      fRefuse("holds no usable result", vText);
      return;
    }
    // The caller goes on with the list the device now keeps.
    if (mCommand == "ResultSync") answer["result"] = mResult;
  } else if (status == "fail") {
    if (result["msg"].isString()) cSys::fSetMessage(result["msg"].asString(), 5000);
    auto code = wholeNumber(result["error_code"]);
    signal = (code == Error_TokenMismatch || code == Error_UnknownAccount) ? Signal_ServiceFailed
                                                                           : mSignal + "Failed";
  } else if (status == "password_update") {
    auto parent = wholeNumber(result["parent_id"]);
    if (!parent) {
      fRefuse("has no parent_id", vText);
      return;
    }
    mParentId = *parent;
    signal = Signal_UpdatePassword;
  }
  fAnswer(signal, answer);
}

// The service's clock differs: the same fields go again with the time moved by the difference,
// as long as each answer brings the clock nearer, for a bounded number of rounds. A service that
// still refuses the time is told to the caller as the device's wrong clock.
void cConnect::fOnTimeSync(const Json& vAnswer, const std::string& vText) {
  auto diff = timeDiff(vAnswer["result"]["time_diff"]);
  if (!diff) {
    fRefuse("has no time_diff", vText);
    return;
  }
  const double step = std::trunc(*diff);
  if (xTimeSyncs == TimeSync_MaxRounds || step == 0 || std::abs(step) >= xLastDiff) {
    cSys::fTrace("cConnect: the service keeps refusing the device's clock for " + mCommand);
    cSys::fSetMessage(Message_WrongClock, 5000);
    Json refusal =
        Json::Object{{"status", "fail"}, {"result", Json::Object{{"msg", Message_WrongClock}}}};
    fAnswer(mSignal + "Failed", refusal);
    return;
  }
  ++xTimeSyncs;
  xLastDiff = std::abs(step);
  constexpr double low = std::numeric_limits<std::int32_t>::min();
  constexpr double high = std::numeric_limits<std::int32_t>::max();
  mDeltaTime = static_cast<std::int32_t>(std::clamp(mDeltaTime + step, low, high));
  fStamp();
  fPost();
}

bool cConnect::fStoreSuccess(const Json& vResult) {
  if (mCommand == "SignIn") {
    auto parent = wholeNumber(vResult["parent_id"]);
    if (!parent) return false;
    mParentId = *parent;
    cSys::fSetData(fKey("xAccount"), mAccount);
    cSys::fSetData(fKey("xParentId"), mParentId);
    cSys::fSetData(fKey("xPassword"), mPassword.value_or(""));
  } else if (mCommand == "ChangePassword") {
    mPassword = xNewPassword;
    cSys::fSetData(fKey("xPassword"), *mPassword);
    cSys::fSetData(fKey("xAccount"), mAccount);
    cSys::fSetData(fKey("xParentId"), mParentId);
  } else if (mCommand == "AccountSync") {
    if (!isChildList(vResult["child"])) return false;
    mChildList = vResult["child"];
    mSignedIn = true;
    cSys::fSetData(fParentKey("xChildList_"), mChildList);
    cSys::fSetData(fKey("xSignedIn"), true);
  } else if (mCommand == "ResultSync") {
    if (!ResultList::fIsList(vResult)) return false;
    cSys::fSetData(fParentKey("xChildId_"), mChildId);
    // The service's word joins what the device holds: a list it answered from an older copy, or
    // before it received the device's latest results, takes nothing away.
    mResult = ResultList::fMerge(cSys::fGetData(fChildKey("xResult_")), vResult);
    cSys::fSetData(fChildKey("xResult_"), mResult);
    // What the service holds now and when it took the list: the parents' page counts the
    // device's results beyond it as waiting to be sent.
    cSys::fSetData(SyncStatus::fSentKey(mParentId, mChildId), vResult);
    auto offered =
        std::find_if(xData.begin(), xData.end(), [](const auto& f) { return f.first == "result"; });
    if (offered != xData.end() && offered->second != "0")
      cSys::fSetData(SyncStatus::fLastSentKey(mParentId, mChildId),
                     Json(std::floor(fClock() / 1000)));
  } else if (mCommand == "RetrieveGameAccessData") {
    if (!isGameAccessData(vResult)) return false;
    mGameAccessData = vResult;
    cSys::fSetData(fChildKey("xGameAccessData_"), mGameAccessData);
  }
  return true;
}

// An answer the client cannot use: the caller hears s + "Error" with the text, nothing is
// stored, and the log names the fault without the text.
void cConnect::fRefuse(const std::string& vWhy, const std::string& vText) {
  cSys::fTrace("cConnect: the answer to " + mCommand + " " + vWhy);
  fAnswer(mSignal + "Error", vText);
}

void cConnect::fAnswer(const std::string& vSignal, const Value& vData) {
  cObject* target = mTarget;
  mTarget = nullptr;
  mCommand.clear();
  xData.clear();
  cSys::fDispatch(target, vSignal, vData);
}
