// The menu between a child and the activities: starting a child's play (after a pick or from the
// device), launching an activity on top of the menu, storing and synchronising its result, the
// child's progress through the units, what comes after an activity, and the version check.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "ActivityExchange.h"
#include "ClockWords.h"
#include "Error.h"
#include "cArray.h"
#include "cConnect.h"
#include "cMovieClip.h"
#include "cOvan_Main.h"
#include "cOvan_Menu.h"
#include "cString.h"

namespace {
constexpr int kLastUnit = 41;
// The sync status when the start's sync found no service.
const std::string kSyncFailed =
    "Could not reach the Server. \nThe results are kept on this device and sent later.";
}  // namespace

// ---- helpers ----

bool cOvan_Menu::fScored(const Json& vEntry) {
  const Json& v = vEntry["has_score"];
  return v.isBool() ? v.asBool() : v.asNumber() != 0;
}

bool cOvan_Menu::fHasResult(const std::string& vGuid) const {
  return cArray::fFind(mResult.asArray(), "guid", vGuid) >= 0;
}

bool cOvan_Menu::fUnitDone(int vUnit) const {
  if (vUnit < 1 || static_cast<std::size_t>(vUnit) > mActivityList.size()) return true;
  for (const auto& id : mActivityList[static_cast<std::size_t>(vUnit - 1)])
    if (!fHasResult(id)) return false;
  return true;
}

int cOvan_Menu::fUnitStars(int vUnit) const {
  if (vUnit < 1 || static_cast<std::size_t>(vUnit) > mActivityList.size()) return 0;
  int sum = 0;
  for (const auto& id : mActivityList[static_cast<std::size_t>(vUnit - 1)]) {
    int i = cArray::fFind(mResult.asArray(), "guid", id);
    if (i < 0) continue;
    const Json& entry = mResult.asArray()[static_cast<std::size_t>(i)];
    if (fScored(entry)) sum += static_cast<int>(entry["star"].asNumber());
  }
  return sum;
}

// The star clip "mcStar_<l>_<u>" shows the unit's stars, or is hidden.
void cOvan_Menu::fSetStars(const std::string& vSuffix, bool vShow) {
  auto* stars = mMap->fGetChild("mcStar_" + vSuffix).as<cMovieClip>();
  if (!stars) return;
  stars->pVisible(vShow);
  if (!vShow) return;
  auto sep = vSuffix.find('_');
  int unit = sep == std::string::npos ? 0 : std::atoi(vSuffix.c_str() + sep + 1);
  stars->fStop(1 + fUnitStars(unit));
}

cObject* cOvan_Menu::fRunningActivity() const {
  return mGameModule && cSys::fGetElement(mGameModule) ? mGameModule : nullptr;
}

std::int32_t cOvan_Menu::fAccessUnit() const {
  double unit = mGameAccessData["access_unit"].asNumber(1);
  return unit >= 1 && unit <= kLastUnit ? static_cast<std::int32_t>(unit) : 1;
}

std::int32_t cOvan_Menu::fAccessLevel() const {
  return static_cast<std::int32_t>(
      mGameAccessData["access_level"].asNumber(std::ceil(fAccessUnit() / 4.0)));
}

std::int32_t cOvan_Menu::fLevelOf(const std::string& vActivityID) {
  const std::string head = cString::fPrefix(vActivityID);
  const std::string digits = head.size() > 3 ? head.substr(3) : "";
  if (digits.empty() || digits.size() > 9 ||
      digits.find_first_not_of("0123456789") != std::string::npos)
    throw Error("cOvan_Menu: the activity " + vActivityID + " names no level");
  return std::stoi(digits);
}

// The list stored on the device for vChildId of the signed-in parent, under the client's key.
Json cOvan_Menu::fStoredResult(std::int32_t vChildId) const {
  Json stored = cSys::fGetData(cConnect::xTest + "xResult_" + std::to_string(mParentID) + "_" +
                               std::to_string(vChildId));
  return stored.isArray() ? stored : Json();
}

// ---- a child's play ----

void cOvan_Menu::fPickChild(std::size_t vIndex) {
  if (!mChildList.isArray() || vIndex >= mChildList.size()) return;
  mChildID = static_cast<std::int32_t>(mChildList.asArray()[vIndex]["id"].asNumber());
  // One pick at a time: a second tap would start calls that take this one's place.
  pEnabled(false);
  fShow("mcLoading_Landscape", false);
  fShow("mcLoading_Portrait", true);
  mWebService = "ResultSync";
  // The picked child's own stored list: results played offline reach the service now.
  Json stored = fStoredResult(mChildID);
  if (stored.isArray()) {
    mResult = stored;
    mConnect->fResultSync(this, Signal_Service, mChildID, stored);
  } else {
    mConnect->fResultSync(this, Signal_Service, mChildID, Json(0));
  }
}

void cOvan_Menu::fOnPlayService(const Json& vResult) {
  if (mWebService == "ResultSync") {
    mResult = vResult.isArray() ? vResult : Json(Json::Array{});
    mWebService = "RetrieveGameAccessData";
    mConnect->fRetrieveGameAccessData(this, Signal_Service);
  } else if (mWebService == "RetrieveGameAccessData") {
    mGameAccessData = vResult;
    mWebService = "UpdateGameAccessData";
    mConnect->fUpdateGameAccessData(this, Signal_Service, fAccessLevel(), fAccessUnit());
  } else {
    pState(State_CheckActivity);
  }
}

// The map with the stored results comes at once; the results and the progress played offline
// go to the service behind it, and a service that does not answer costs the child no wait.
void cOvan_Menu::fStartFromDevice() {
  mSync = Sync_Results;
  xSyncFailed = false;
  mConnect->fResultSync(this, mSync, mChildID, mResult);
  pState(State_CheckActivity);
}

void cOvan_Menu::fOnSyncStep(const std::string& vSignal, const Json& vAnswer) {
  if (mSync.empty() || !cString::fIsPrefix(vSignal, mSync)) return;
  const std::string outcome = vSignal.substr(mSync.size());
  if (outcome == "Error") xSyncFailed = true;
  if (mSync == Sync_Results) {
    mSync = Sync_AccessData;
    mConnect->fUpdateGameAccessData(this, mSync, fAccessLevel(), fAccessUnit());
    return;
  }
  if (outcome.empty() && vAnswer["result"].isObject()) mGameAccessData = vAnswer["result"];
  mSync.clear();
  fRefreshParents();
  if (xSyncFailed) cSys::fSetMessage(kSyncFailed, 5000);
  if (xVersionOwed) {
    xVersionOwed = false;
    mConnect->fGetVersion(this, "Get_Version");
  }
}

void cOvan_Menu::fDropSync() {
  mSync.clear();
  xVersionOwed = false;
}

// ---- launching an activity ----

void cOvan_Menu::fLoadActivity() {
  pVisible(false);
  cSys::fEndSound(this, "BGM");
  const std::string file =
      mPlatform == "AND" ? "file://" + cSys::pStorage() + "/" + ProjectName + "/" + mActivityID
                         : mActivityID + "/" + mActivityID;
  mPlayLog.fStart(mParentID, mChildID, mActivityID);
  try {
    cSys::fStartModule("", file, StartAs_Gosub, this, ActivityExchange::Signal_End_Module);
  } catch (const Error& e) {
    // A module that could not start ends its run at once: no time is counted while the child
    // is back on the menu.
    mPlayLog.fEnd();
    fActivityFault(e.what());
  }
}

void cOvan_Menu::fActivityFault(const std::string& vWhy) {
  cSys::fTrace("cOvan_Menu: the activity " + mActivityID + " cannot be played: " + vWhy);
  cSys::fSetMessage(Message_ActivityFault, 5000);
  pVisible(true);
  fStartMusic();
  pState(State_GoUnit);
}

// ---- results and progression ----

void cOvan_Menu::fOnResult(const ResultRecord& vRecord) {
  mPlayLog.fTouch();
  const std::string& guid = vRecord.vID;
  Json::Array& list = mResult.array();
  int i = cArray::fFind(list, "guid", guid);
  if (i < 0) {
    list.push_back(Json::Object{{"guid", guid}});
    i = static_cast<int>(list.size()) - 1;
  }
  Json& entry = list[static_cast<std::size_t>(i)];
  entry["has_score"] = Json(vRecord.vHasScore);
  entry["percent"] = Json(vRecord.vPercent);
  // The service keeps the newest entry of each activity: the stamp is the service's time, so
  // that a repeat on a device whose clock runs behind still counts as the newer result. A repeat
  // is newer than what it replaces even when that was stamped ahead (a busy second moves a
  // connection's clock on) or within the same second.
  std::int64_t stamp = mConnect->pServiceTime();
  const std::int64_t was = ClockWords::fFromStamp(std::as_const(entry)["timestamp"].asString());
  if (was > 0) stamp = std::max(stamp, was + 1);
  entry["timestamp"] = Json(cOvan_Main::fFormatTimeStamp(static_cast<std::time_t>(stamp)));
  entry["star"] = Json(vRecord.vStars);
  fDropSync();
  mConnect->fResultSync(this, "New_Result", mChildID, mResult);
}

void cOvan_Menu::fProgress() {
  std::int32_t unit = fAccessUnit();
  // Beyond the last unit the scan found there is nothing left to open.
  const auto last =
      std::min<std::int32_t>(mUnlocked, static_cast<std::int32_t>(mActivityList.size()));
  if (unit <= last) {
    if (!fUnitDone(unit)) {
      fPlayResult();
      return;
    }
    ++unit;
    mGameAccessData["access_unit"] = Json(unit);
    mGameAccessData["access_level"] = Json(static_cast<int>(std::ceil(unit / 4.0)));
  }
  mConnect->fUpdateGameAccessData(this, "New_AccessData", fAccessLevel(), fAccessUnit());
}

void cOvan_Menu::fPlayResult() {
  if (cObject* activity = fRunningActivity())
    cSys::fDispatch(activity, ActivityExchange::Signal_Play_Result);
}

// ---- after an activity ----

void cOvan_Menu::fOnEndModule(const Value& vData) {
  mPlayLog.fEnd();
  mGameModule = nullptr;
  if (!mConnect->pSignedIn()) {
    pVisible(true);
    fStartMusic();
    mHeldSignal.clear();
    fGoForm("SignIn");
    return;
  }
  fEndModule(vData);
  if (mHeldSignal.empty()) return;
  cSys::fDispatch(this, mHeldSignal, Value(mHeldAnswer), true);
  mHeldSignal.clear();
}

void cOvan_Menu::fEndModule(const Value& vData) {
  const std::string open = std::to_string(mLevelN) + "_" + std::to_string(mUnitN);
  if (auto* stars = mMap->fGetChild("mcStar_" + open).as<cMovieClip>())
    stars->fStop(1 + fUnitStars(mUnitN));
  const Json& record = vData.isJson() ? vData.asJson() : Json();
  if (vData.isText()) {
    // The activity ended on a fault of its artwork; the runtime hands over what went wrong.
    fActivityFault(vData.asText());
  } else if (!record.isObject()) {
    fStartMusic();
    pState(State_GoUnit);
  } else if (record["vNext"].asBool()) {
    fNextActivity();
  } else {
    fOpenNextUnit();
    fStartMusic();
    pState(State_GoUnit);
  }
}

void cOvan_Menu::fNextActivity() {
  const auto& unit = mActivityList.at(static_cast<std::size_t>(mUnitN - 1));
  auto here = std::find(unit.begin(), unit.end(), mActivityID);
  auto missing = [&](const std::string& id) { return !fHasResult(id); };
  auto next = here == unit.end() ? unit.end() : std::find_if(here + 1, unit.end(), missing);
  if (next == unit.end()) next = std::find_if(unit.begin(), unit.end(), missing);
  if (next != unit.end()) {
    mActivityID = *next;
    pState(State_LoadActivity);
    return;
  }
  if (static_cast<std::size_t>(mUnitN) < mActivityList.size()) {
    ++mUnitN;
    mActivityID = mActivityList[static_cast<std::size_t>(mUnitN - 1)].front();
    mLevelN = fLevelOf(mActivityID);
    const std::string suffix = std::to_string(mLevelN) + "_" + std::to_string(mUnitN);
    mMap->fGetChild("pbUnit_" + suffix).as<cDisplayObject>()->pEnabled(true);
    auto* stars = mMap->fGetChild("mcStar_" + suffix).as<cMovieClip>();
    if (stars && !stars->pVisible()) {
      stars->fStop(1);
      stars->pVisible(true);
    }
    fFocusMap();
    pState(State_LoadActivity);
    return;
  }
  fStartMusic();
  pState(State_GoMap);
}

// Closing an activity: the next unit's button opens when the open unit is complete.
void cOvan_Menu::fOpenNextUnit() {
  if (static_cast<std::size_t>(mUnitN) >= mActivityList.size()) return;
  const int level = fLevelOf(mActivityList[static_cast<std::size_t>(mUnitN)].front());
  const std::string suffix = std::to_string(level) + "_" + std::to_string(mUnitN + 1);
  auto* button = mMap->fGetChild("pbUnit_" + suffix).as<cDisplayObject>();
  auto* stars = mMap->fGetChild("mcStar_" + suffix).as<cMovieClip>();
  if (button) button->pEnabled(true);
  if (stars && !stars->pVisible()) {
    stars->fStop(1);
    stars->pVisible(true);
  }
  if (fUnitDone(mUnitN)) return;
  if (button) button->pEnabled(false);
  if (stars) stars->pVisible(false);
  fFocusMap();
}

// ---- the version check ----

void cOvan_Menu::fCheckVersion(const Json& vAnswer) {
  auto order = fCompareVersions(mVersion, vAnswer["result"]["version"].asString());
  if (order && *order < 0) fShowPopup("Update");
  if (mState == State_GoMap) pState(State_Idle);
}
