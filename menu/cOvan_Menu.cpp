// The menu's state machine, start-up, the unit scan that learns the course from the activity
// pop-up, the course map (locking, stars, focus, drag), the pop-ups, sign-out and click routing.
#include "cOvan_Menu.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "ActivityClasses.h"
#include "ActivityExchange.h"
#include "DragAndDrop.h"
#include "Error.h"
#include "cArray.h"
#include "cClickableText.h"
#include "cConnect.h"
#include "cMovieClip.h"
#include "cOvan_ParentArea.h"
#include "cString.h"
#include "cTextField.h"
#include "cWgtKeyboard.h"
#include "cZip.h"

namespace {

// "<l>_<u>" of "pbUnit_<l>_<u>", "mcStar_<l>_<u>" and the pop-up label "Unit_<l>_<u>".
struct UnitName {
  int level = 0;
  int unit = 0;
};

// Throws on an empty text, a sign, a space or a letter. The limit of 9 digits keeps std::stoi in
// range, since 999999999 still fits a 32-bit int.
int wholeNumber(const std::string& vText, const std::string& vName) {
  if (vText.empty() || vText.size() > 9 ||
      vText.find_first_not_of("0123456789") != std::string::npos)
    throw Error("cOvan_Menu: " + vName + " names no level and unit");
  return std::stoi(vText);
}

// Splits at the first underscore: "2_5" gives level 2, unit 5. In "2_5_1" the unit text would be
// "5_1", which wholeNumber rejects, so extra parts throw too.
UnitName unitName(const std::string& vSuffix, const std::string& vName) {
  auto sep = vSuffix.find('_');
  if (sep == std::string::npos) throw Error("cOvan_Menu: " + vName + " names no level and unit");
  return {wholeNumber(vSuffix.substr(0, sep), vName), wholeNumber(vSuffix.substr(sep + 1), vName)};
}

// Numbers are written without leading zeros, and the result is compared with the clip's labels as
// text, so the labels have to be spelled the same way.
std::string unitLabel(int vLevel, int vUnit) {
  return "Unit_" + std::to_string(vLevel) + "_" + std::to_string(vUnit);
}

}  // namespace

ClassDefinition cOvan_Menu::fDefinition() {
  return ClassDefinition::of<cOvan_Menu>();
}

std::vector<ClassDefinition> cOvan_Menu::fClassList() {
  return ActivityClasses::list();
}

// The activity classes are registered here, before the menu handles any signal. On platforms other
// than "WIN" the device is also kept awake and the audio mode is set.
cOvan_Menu::cOvan_Menu(const ElementPtr& vElement) : cModule(vElement), mClassList(fClassList()) {
  for (const auto& c : mClassList) cSys::fAddDefinition(c);
  mConnect = std::make_unique<cConnect>(cSys::fGetSetting("endpoint"));
  mPlatform = cSys::pPlatform();
  if (mPlatform != "WIN") {
    cSys::fKeepAwake(true);
    cSys::fSetAudioMode("ambient");
  }
}

// The parents' corner is matched by its exact name, the keyboard by prefix, so numbered or
// suffixed keyboard clips get the wrapper as well. A keyboard name on an element that is no clip
// throws.
cObject* cOvan_Menu::fCreate(const ElementPtr& vElement) {
  if (vElement && vElement->name() == cOvan_ParentArea::Name) return new cOvan_ParentArea(vElement);
  if (vElement && vElement->hasName() && cString::fIsPrefix(vElement->name(), "mcWgtKeyboard")) {
    if (vElement->kind() != ElementKind::Clip)
      throw Error("cOvan_Menu.fCreate() " + vElement->name() + " must be a timeline clip");
    return new cWgtKeyboard(vElement);
  }
  return cModule::fCreate(vElement);
}

void cOvan_Menu::fDtor() {
  mConnect.reset();
  cModule::fDtor();
}

// The order matters: the old state's players and timer end before the entry runs, because the
// entry may start new ones that have to survive.
void cOvan_Menu::pState(const std::string& v) {
  // Taken before mState is overwritten. fScanUnits needs it to tell a scan that goes on from one
  // that begins.
  bool again = v == mState;
  mState = v;
  fEndOwnPlayers();
  cSys::fEndTimer(this);
  fEnterState(again);
}

void cOvan_Menu::fEndOwnPlayers() {
  // Clips that no longer exist are dropped first, so lock() below yields a real element for each
  // one left.
  std::erase_if(xPlayerClips, [](const auto& c) { return c.expired(); });
  for (const auto& c : xPlayerClips) cSys::fEndPlayer(c.lock());
}

void cOvan_Menu::fStartPlayer(const std::string& vSignal, const ElementPtr& vClip,
                              const Value& vFrom, const Value& vTo) {
  auto same = [&](const auto& c) { return c.lock() == vClip; };
  // A clip is listed once however often it is played, because entries stay here after their player
  // has ended.
  if (std::none_of(xPlayerClips.begin(), xPlayerClips.end(), same)) xPlayerClips.push_back(vClip);
  cSys::fStartPlayer(this, vSignal, vClip, vFrom, vTo);
}

// An entry either finishes by dispatching Signal_Done, which fOnDone turns into the next state, or
// starts something whose signal comes later. A state that neither the video screen nor this chain
// knows does nothing on entry.
void cOvan_Menu::fEnterState(bool vAgain) {
  if (fEnterVideoState()) return;
  if (mState == State_Idle) {
    fIdle();
  } else if (mState == State_Start) {
    cSys::fDispatch(this, Signal_Done);
  } else if (mState == State_Init) {
    fInit();
  } else if (mState == State_Unzip) {
    fUnzip();
  } else if (mState == State_CheckActivity) {
    fScanUnits(vAgain);
  } else if (mState == State_GoMap) {
    fRefreshMap();
  } else if (mState == State_GoUnit) {
    fShowUnit();
  } else if (mState == State_GoForm) {
    fShowForm();
  } else if (mState == State_Submit) {
    fSubmit();
  } else if (mState == State_LoadActivity) {
    fLoadActivity();
  } else if (mState == State_GoMedia) {
    fShowMedia();
  }
}

// Start leads to Init, and both Init and Unzip lead to the sign-in decision. CheckActivity leads
// to GoMap, and states not named here fall back to Idle.
void cOvan_Menu::fOnDone() {
  if (mState == State_Start) {
    pState(State_Init);
  } else if (mState == State_Init || mState == State_Unzip) {
    fStartupDecision();
  } else if (mState == State_CheckActivity) {
    pState(State_GoMap);
  } else if (mState == State_GoMap) {
    // With no sync under way the version is asked for at once and the state stays GoMap until the
    // answer. Otherwise the check is noted as owed and the map becomes usable now.
    if (mSync.empty()) {
      mConnect->fGetVersion(this, "Get_Version");
    } else {
      xVersionOwed = true;
      pState(State_Idle);
    }
  } else {
    pState(State_Idle);
  }
}

bool cOvan_Menu::fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  // The video screen sees each signal first. What it takes does not reach the branches below, even
  // Signal_Done or a click.
  if (fOnVideoSignal(vSignal, vData)) return false;
  // Signals whose data is no JSON share this one empty value, so the branches can take the answer
  // by reference whatever the signal carried.
  static const Json kNone;
  const Json& answer = vData.isJson() ? vData.asJson() : kNone;
  if (vSignal == Signal_Start) {
    pState(State_Start);
  } else if (vSignal == Signal_Done) {
    fOnDone();
  } else if (vSignal == Signal_Delay) {
    // A clip sent off by fMoveTo has arrived. Entering the same state again lets fScanUnits or
    // fShowUnit go on, now with the clip on the wanted label.
    pState(mState);
  } else if (vSignal == "Check_Zip") {
    fCheckZip();
  } else if (vSignal == Signal_MouseDown) {
    if (mMap && vTarget == mMap)
      DragAndDrop::fStart(this, Handle(mMap));
    else
      return cModule::fOnSignal(vTarget, vSignal, vData);
  } else if (vSignal == Signal_Drag) {
    DragAndDrop::fFollow();
    // Following the pointer can carry the map beyond its limits or sideways, so each drag step is
    // corrected at once. This also makes the drag vertical only.
    fClampMap();
  } else if (vSignal == Signal_Drop) {
    DragAndDrop::fDrop();
    pState(State_Idle);
  } else if (vSignal == Signal_Click) {
    return fOnClick(vTarget, vData);
  } else if (vSignal == Signal_End || vSignal == Signal_Change) {
    return false;
  } else if (vSignal == Signal_Service) {
    fOnService(answer);
  } else if (vSignal == Signal_ServiceFailed) {
    fDropSync();
    // An answer without an error code reads as 0. The two codes tested next mean the sign-in
    // itself is gone; other failures go to the form's handling.
    const double code = answer["result"]["error_code"].asNumber(0);
    if (code == cConnect::Error_TokenMismatch || code == cConnect::Error_UnknownAccount)
      fSignInLost(answer["result"]["msg"].asString());
    else
      fOnServiceFailed(answer);
  } else if (vSignal == Signal_ServiceError) {
    fOnServiceError();
  } else if (vSignal == cConnect::Signal_UpdatePassword) {
    fDropSync();
    fGoForm("ChangePassword");
  } else if (vSignal == ActivityExchange::Signal_Module_Ready) {
    mGameModule = vData.asObject();
    // The sign-in was lost while the activity loaded.
    if (mGameModule && !mConnect->pSignedIn())
      cSys::fDispatch(mGameModule, ActivityExchange::Signal_Error_Terminate, {}, true);
  } else if (vSignal == ActivityExchange::Signal_Update_Result) {
    fOnResult(ResultRecord::fRead(vData));
  } else if (vSignal == "New_Result" || vSignal == "New_ResultFailed" ||
             vSignal == "New_ResultError") {
    // Success, refusal and no service all lead on to fProgress, so a result that could not be sent
    // does not hold the child up.
    fProgress();
  } else if (vSignal == "New_AccessData") {
    // Only an answer with an object replaces the access data. Otherwise the old data stays and
    // play continues with it.
    if (answer["result"].isObject()) mGameAccessData = answer["result"];
    fPlayResult();
  } else if (vSignal == "New_AccessDataFailed" || vSignal == "New_AccessDataError") {
    fPlayResult();
  } else if (cString::fIsPrefix(vSignal, Sync_Results) ||
             cString::fIsPrefix(vSignal, Sync_AccessData)) {
    // The prefix test also takes signals with something added to the base name. The whole signal
    // is passed on so that fOnSyncStep can tell the outcomes apart.
    fOnSyncStep(vSignal, answer);
  } else if (vSignal == ActivityExchange::Signal_End_Module) {
    fOnEndModule(vData);
  } else if (cString::fIsPrefix(vSignal, "Get_Version") && fPlaying()) {
    // The version is told on the menu, not over the child's game.
    mHeldSignal = vSignal;
    // There is one slot, so a later held answer replaces an earlier one.
    mHeldAnswer = answer;
  } else if (vSignal == "Get_Version") {
    fCheckVersion(answer);
  } else if (vSignal == "Get_VersionFailed" || vSignal == "Get_VersionError") {
    // A check that followed the sync finds the child somewhere else on the menu, or playing.
    if (mState == State_GoMap) pState(State_Idle);
  } else if (fOnMediaSignal(vSignal, vData)) {
  } else {
    return cModule::fOnSignal(vTarget, vSignal, vData);
  }
  return false;
}

// ---- start-up ----

void cOvan_Menu::fInit() {
  mForm = fGetChild("mcForm").as<cMovieClip>();
  mMap = fGetChild("mcMap").as<cMovieClip>();
  mPopupActivity = fGetChild("mcPopup_Activity").as<cMovieClip>();
  mPopupMedia = fGetChild("mcPopup_Media").as<cMovieClip>();
  mPopup = fGetChild("mcPopup").as<cMovieClip>();
  mVideoPlayer = fGetChild("mcVideoPlayer").as<cMovieClip>();
  // A child that is missing or of another kind comes out as null and stops start-up here, so later
  // code uses these six pointers without testing them.
  for (cMovieClip* c : {mForm, mMap, mPopupActivity, mPopupMedia, mPopup, mVideoPlayer}) {
    if (!c) throw Error("cOvan_Menu.fInit() the scene's pop-ups, map and forms must be clips");
    c->pVisible(false);
  }
  mMaxTop = 0;
  // The map's present y becomes its lower limit, so it has to be read before fFocusMap or a drag
  // moves the map. A map starting at -1200 may then move between -1200 and 0.
  mMaxBottom = mMap->pY();
  fShow("mcLoading_Landscape", false);
  fShow("mcLoading_Portrait", true);
  fShow("mcErrorMsg", false);
  fShow("pbSignOut", false);
  fShow("mcLaunch", true);
  mResult = Json::Array{};
  mActivityList.clear();
  mGameModule = nullptr;
  fStartMusic();
  auto* launch = fGetChild("mcLaunch").as<cMovieClip>();
  if (!launch) throw Error("cOvan_Menu.fInit() mcLaunch must be a clip");
  // Start-up waits here for the launch clip to play through. Its signal runs fCheckZip while the
  // state is still Init, so the Done sent from there leads to fStartupDecision.
  fStartPlayer("Check_Zip", launch->pPeer(), 1, launch->pTotalFrames());
}

std::string cOvan_Menu::fExpansionFile() const {
  return cZip::fExpansionFile(cSys::fGetSetting("home"), ProjectName, VersionCode);
}

void cOvan_Menu::fCheckZip() {
  fShow("mcLaunch", false);
  fShow("mcLoading_Landscape", false);
  fShow("mcLoading_Portrait", true);
  if (mPlatform == "AND" && std::filesystem::is_regular_file(fExpansionFile()))
    pState(State_Unzip);
  else
    cSys::fDispatch(this, Signal_Done);
}

void cOvan_Menu::fUnzip() {
  // A setting that is no whole number leaves the archive's default bound.
  const std::string ratio = cSys::fGetSetting("unpack-ratio");
  // Digits only and at most 9 of them, so std::stoull can neither fail nor overflow.
  if (!ratio.empty() && ratio.find_first_not_of("0123456789") == std::string::npos &&
      ratio.size() < 10)
    cZip::pUnpackRatio(std::stoull(ratio));
  if (std::filesystem::is_regular_file(fExpansionFile()))
    cZip::fExpansionUnpack(cSys::fGetSetting("home"), cSys::pStorage(), ProjectName, VersionCode);
  // Sent whether or not an archive was there, so start-up goes on to the same decision as without
  // one.
  cSys::fDispatch(this, Signal_Done);
}

// Three ways lead on: no sign-in brings the sign-in form, a sign-in without a chosen child (id 0)
// brings the form to create or select one, and a chosen child starts from the stored data.
void cOvan_Menu::fStartupDecision() {
  fShow("mcLaunch", false);
  fShow("mcLoading_Landscape", false);
  fShow("mcLoading_Portrait", true);
  if (!mConnect->pSignedIn()) {
    fGoForm("SignIn");
    return;
  }
  mParentID = mConnect->pParentId();
  mChildList = mConnect->pChildList();
  Json stored = mConnect->pResult();
  // mResult has to be an array from here on, because fShowUnit searches it as one. A stored value
  // of another kind counts as no results.
  mResult = stored.isArray() ? stored : Json::Array{};
  mGameAccessData = mConnect->pGameAccessData();
  if (mConnect->pChildId() == 0) {
    fGoForm(mChildList.size() == 0 ? "CreateChild" : "SelectChild");
  } else {
    mChildID = mConnect->pChildId();
    fStartFromDevice();
  }
}

// ---- unit scan ----

void cOvan_Menu::fScanUnits(bool vAgain) {
  if (mPlatform != "WIN") cSys::fSetOrientation("landscape");
  for (cMovieClip* c : {mPopupActivity, mPopupMedia, mPopup, mVideoPlayer, mForm, mMap})
    c->pVisible(false);
  fShow("mcLoading_Landscape", true);
  fShow("mcLoading_Portrait", false);
  fShow("pbSignOut", false);
  // A new scan begins at unit 1. If the pop-up is elsewhere it is sent there and this call ends;
  // the Signal_Delay on arrival calls again with vAgain set, which keeps the list collected so
  // far.
  if (!vAgain) {
    mActivityList.clear();
    if (mPopupActivity->pCurrentLabel() != unitLabel(1, 1)) {
      fMoveTo(mPopupActivity, unitLabel(1, 1));
      return;
    }
  }
  std::vector<std::string> unit;
  for (const Handle& b : mPopupActivity->fGetChildList("pbActivity_"))
    unit.push_back(cString::fSuffix(b.element()->name()));
  // Units are stored by position, so the rule that entry u - 1 is unit u holds as long as each
  // label visited has at least one activity button.
  if (!unit.empty()) mActivityList.push_back(unit);

  std::string label = mPopupActivity->pCurrentLabel().value_or("");
  UnitName at = unitName(cString::fSuffix(label), "the pop-up label " + label);
  if (at.unit < mUnlocked) {
    // Unit numbers run on across levels, so the next unit is in this level or the next one. From
    // Unit_1_4 it tries Unit_1_5, then Unit_2_5. When neither label exists, or mUnlocked is
    // reached, the scan is over.
    for (int level : {at.level, at.level + 1}) {
      if (mPopupActivity->fHasLabel(unitLabel(level, at.unit + 1))) {
        fMoveTo(mPopupActivity, unitLabel(level, at.unit + 1));
        return;
      }
    }
  }
  cSys::fDispatch(this, Signal_Done);
}

// ---- the course map ----

void cOvan_Menu::fRefreshMap() {
  for (const Handle& h : mMap->fGetChildList("pbUnit_")) {
    auto* button = h.as<cDisplayObject>();
    if (!button) continue;
    UnitName u = unitName(cString::fSuffix(button->pName()), button->pName());
    // Unit 1 is open whatever the results or the scan say, so a new child has somewhere to begin.
    if (u.level == 1 && u.unit == 1) {
      button->pEnabled(true);
      button->pVisible(true);
    } else if (u.unit >= 1 && static_cast<std::size_t>(u.unit) <= mActivityList.size()) {
      button->pVisible(true);
      // A unit opens once the one before it is done: unit 5 asks fUnitDone(4). Units beyond the
      // scanned list are hidden in the next branch.
      button->pEnabled(fUnitDone(u.unit - 1));
    } else {
      button->pEnabled(false);
      button->pVisible(false);
    }
  }
  // Runs after the loop above because it reads the enabled state set there. A star whose unit
  // button is missing or locked is passed on as not shown.
  for (const Handle& h : mMap->fGetChildList("mcStar_")) {
    std::string suffix = cString::fSuffix(h.element()->name());
    auto* button = mMap->fGetChild("pbUnit_" + suffix).as<cDisplayObject>();
    fSetStars(suffix, button && button->pEnabled());
  }
  // Four units make a level, rounded up: 40 units give 10 levels and 10 would give 3. Dividing by
  // 4.0 keeps the fraction that std::ceil needs.
  const int levels = static_cast<int>(std::ceil(mUnlocked / 4.0));
  for (const char* prefix : {"pbVideo_", "pbAudio_"}) {
    for (const Handle& h : mMap->fGetChildList(prefix)) {
      auto* button = h.as<cDisplayObject>();
      const std::string suffix = cString::fSuffix(h.element()->name());
      if (button) button->pEnabled(wholeNumber(suffix, h.element()->name()) <= levels);
    }
  }
  for (cMovieClip* c : {mForm, mPopupActivity, mPopupMedia, mPopup, mVideoPlayer})
    c->pVisible(false);
  // The position is set while the map is still hidden, so it appears already scrolled to the
  // child's unit.
  fFocusMap();
  mMap->pX(0);
  mMap->pVisible(true);
  fShow("mcLoading_Landscape", false);
  fShow("mcLoading_Portrait", false);
  fShow("pbSignOut", true);
  cSys::fDispatch(this, Signal_Done);
}

void cOvan_Menu::fFocusMap() {
  StageInfo stage = cSys::pStage();
  const double r = stage.height / stage.width;
  // The level of a unit is ceil(unit / 4), whatever level the service sent with it.
  int unit = fAccessUnit() > mUnlocked ? mUnlocked : fAccessUnit();
  // Integer division that rounds up: unit 4 gives 7 / 4 = 1 and unit 5 gives 8 / 4 = 2. The
  // button's name needs both numbers to match.
  int level = (unit + 3) / 4;
  Handle focus = mMap->fGetChild("pbUnit_" + std::to_string(level) + "_" + std::to_string(unit));
  const ElementPtr& e = focus.element();
  // The button's position is relative to the map, while the map's own y is relative to the menu.
  // Going through global coordinates brings both into the same space.
  Point global = mMap->fLocalToGlobal({e->x(), e->y()});
  double y = fGlobalToLocal(global).y;
  // Moves the map by the distance between the button and its target height. With the map at -100,
  // the button at 900 and a target of 335, the map goes to -665. The target is 384 on a stage of
  // exactly 4:3, such as 1024 by 768.
  mMap->pY(mMap->pY() - y + (r == 0.75 ? 384 : 335));
  fClampMap();
}

// mMaxBottom is the smaller number and mMaxTop the larger, since the map moves up as its y falls.
// x is put back to 0 on each call.
void cOvan_Menu::fClampMap() {
  mMap->pX(0);
  if (mMap->pY() < mMaxBottom)
    mMap->pY(mMaxBottom);
  else if (mMap->pY() > mMaxTop)
    mMap->pY(mMaxTop);
}

// ---- the unit pop-up, the general pop-up and sign-out ----

void cOvan_Menu::fShowUnit() {
  const std::string label = unitLabel(mLevelN, mUnitN);
  // Works in two passes. The first hides the pop-up and sends it to the unit's label; the
  // Signal_Delay on arrival enters GoUnit again, and then the scores can be filled in.
  if (mPopupActivity->pCurrentLabel() != label) {
    mPopupActivity->pVisible(false);
    fMoveTo(mPopupActivity, label);
    return;
  }
  for (const Handle& h : mPopupActivity->fGetChildList("mcScore_")) {
    auto* score = h.as<cMovieClip>();
    if (!score) continue;
    // The score clip's name ends in the activity's guid. An activity without a result entry gives
    // a negative index and shows no score.
    int i = cArray::fFind(mResult.asArray(), "guid", cString::fSuffix(score->pName()));
    if (i < 0) {
      score->pVisible(false);
      continue;
    }
    const Json& entry = mResult.asArray()[static_cast<std::size_t>(i)];
    // Frames 1 and up stand for the star count plus one, so 0 stars stop at frame 1 and 3 stars at
    // frame 4. An activity played without a score stops at frame 5.
    score->fStop(fScored(entry) ? static_cast<int>(entry["star"].asNumber()) + 1 : 5);
    score->pVisible(true);
  }
  mPopupActivity->pVisible(true);
  for (cMovieClip* c : {mPopupMedia, mPopup, mVideoPlayer}) c->pVisible(false);
  mMap->pVisible(true);
  fShow("mcLoading_Landscape", false);
  fShow("mcLoading_Portrait", false);
  fShow("pbSignOut", true);
  cSys::fDispatch(this, Signal_Done);
}

// Dispatches no Signal_Done, so the chain of states comes to rest here until another signal
// arrives.
void cOvan_Menu::fIdle() {
  pVisible(true);
  pEnabled(true);
}

void cOvan_Menu::fShowPopup(const std::string& vLabel) {
  // The label does more than pick the picture: fOnPopupAnswer reads it back to learn which
  // question was answered.
  mPopup->fStop(vLabel);
  mPopup->pVisible(true);
}

void cOvan_Menu::fSignOut() {
  fEndVideoScreen();
  // The sync is given up before the client signs out, so no step of it goes on for an account the
  // menu has let go.
  fDropSync();
  mConnect->fSignOut();
  mParentID = 0;
  mChildID = 0;
  mChildList = Json();
  // The state is left at LoadActivity on purpose: fPlaying has to stay true until the activity
  // reports its end.
  if (fPlaying()) {
    // The form comes when the activity has ended.
    if (cObject* activity = fRunningActivity())
      cSys::fDispatch(activity, ActivityExchange::Signal_Error_Terminate, {}, true);
    return;
  }
  fGoForm("SignIn");
}

// Every further call would count as one more failed check against the account, on every device.
void cOvan_Menu::fSignInLost(const std::string& vMsg) {
  cSys::fTrace("cOvan_Menu: the service no longer accepts this sign-in; signed out");
  // Stored before fSignOut, which may bring up the form at once. If an activity is running, the
  // text waits until the form follows.
  mSignInMessage = vMsg;
  fShow("mcErrorMsg", false);
  fSignOut();
}

// The same buttons serve several questions, so the button and the pop-up's label decide together.
// Media questions are tried first, and a pair that nothing matches leaves the pop-up open.
void cOvan_Menu::fOnPopupAnswer(const std::string& vButton) {
  const std::string label = mPopup->pCurrentLabel().value_or("");
  if (fOnMediaAnswer(vButton, label)) return;
  if (vButton == "pbYes" && label == "SignOut") {
    fSignOut();
  } else if (vButton == "pbYes" && label == "Update") {
    if (mPlatform == "AND") cSys::fOpenUrl(StoreLink);
    mPopup->pVisible(false);
  } else if (vButton == "pbNo" || (vButton == "pbOK" && label == "Wifi")) {
    mPopup->pVisible(false);
  }
}

// ---- clicks ----

bool cOvan_Menu::fOnClick(cObject* vTarget, const Value& vData) {
  // The order of the tests matters: form fields and keyboard keys come before the step that hides
  // the keyboard, and the video screen comes before the menu's own buttons. What nobody knows goes
  // to the base class.
  Handle target(vTarget);
  if (!target) return cModule::fOnSignal(vTarget, Signal_Click, vData);
  const std::string name = target.element()->name();
  // Clickable text is left out here so that it goes on to the name tests below, where a country
  // option is picked.
  if (fFormShown() && target.as<cTextField>() && !target.as<cClickableText>()) {
    fFocusField(target);
    return false;
  }
  // Matches "pbKey" anywhere in the name, and returns before the keyboard could be hidden by its
  // own key.
  if (name.find("pbKey") != std::string::npos) {
    fPressKey(cString::fSuffix(name));
    return false;
  }
  if (mWgtKeyboard) {
    const Element* keyboard = mWgtKeyboard.element().get();
    // A click on the keyboard or one of its direct children keeps it open; a click elsewhere hides
    // it and is then still handled below.
    if (target.element().get() != keyboard && target.element()->parent() != keyboard)
      mWgtKeyboard.element()->setVisible(false);
  }
  if (fOnVideoClick(target)) return false;

  if (name == "pbSubmit") {
    pState(State_Submit);
  } else if (name == "pbSignOut") {
    fShowPopup("SignOut");
  } else if (name == "pbYes" || name == "pbNo" || name == "pbOK" || name == "pbCancel") {
    fOnPopupAnswer(name);
  } else if (name == "pbBack" || name == "pbClose") {
    if (!fOnCloseClick(target)) return cModule::fOnSignal(vTarget, Signal_Click, vData);
  } else if (name == "pbDroplist") {
    fToggleDroplist(target);
  } else if (cString::fIsPrefix(name, "pbForm_")) {
    fGoForm(cString::fSuffix(name));
  } else if (cString::fIsPrefix(name, "pbHint_")) {
    fShowHint(cString::fSuffix(name));
  } else if (cString::fIsPrefix(name, "pbStart_")) {
    fPickChild(static_cast<std::size_t>(wholeNumber(cString::fSuffix(name), name)));
  } else if (cString::fIsPrefix(name, "ctOption_")) {
    fPickCountry(target);
  } else if (cString::fIsPrefix(name, "pbUnit_")) {
    UnitName u = unitName(cString::fSuffix(name), name);
    // Level and unit are set before the state changes, because fShowUnit runs inside pState and
    // reads them.
    mLevelN = u.level;
    mUnitN = u.unit;
    pState(State_GoUnit);
  } else if (cString::fIsPrefix(name, "pbActivity_")) {
    mActivityID = cString::fSuffix(name);
    pState(State_LoadActivity);
  } else if (fOnMediaClick(target)) {
  } else {
    return cModule::fOnSignal(vTarget, Signal_Click, vData);
  }
  return false;
}

// "pbBack" and "pbClose" by the box they close; false for a box the menu does not know.
bool cOvan_Menu::fOnCloseClick(const Handle& vTarget) {
  Element* box = vTarget.element()->parent();
  // A button without a parent gets an empty name, matches no box and is passed on to the base
  // class.
  const std::string parent = box ? box->name() : "";
  if (parent == "mcErrorMsg") {
    box->setVisible(false);
    // Closing the error box over a form returns to that form. Without one, it signs the account
    // out.
    if (!fFormShown()) fSignOut();
  } else if (parent == "mcHint" || parent == "mcPopup" || parent == "mcPopup_Activity" ||
             parent == "mcPopup_Media") {
    box->setVisible(false);
  } else {
    return false;
  }
  return true;
}

// ---- helpers ----

void cOvan_Menu::fMoveTo(cMovieClip* vClip, const std::string& vLabel) {
  // Returns before the clip has moved, so callers have to return too and continue when
  // Signal_Delay enters their state again.
  fStartPlayer(Signal_Delay, vClip->pPeer(), vLabel);
}

void cOvan_Menu::fShow(const std::string& vName, bool vVisible) {
  fGetChild(vName).element()->setVisible(vVisible);
  // The parents' corner follows the sign-out button, so hiding or showing that button directly
  // would leave the two out of step.
  if (vName == "pbSignOut") fShowParents(vVisible);
}

void cOvan_Menu::fStartMusic() {
  cSys::fStartSound(this, "BGM", "BGM.mp3", 0);
}

// "1.4.0" against "1.10" gives -1: the first parts are equal, then 4 is less than 10, where a text
// comparison would say the opposite.
std::optional<int> cOvan_Menu::fCompareVersions(const std::string& vA, const std::string& vB) {
  // The parts as numbers; a part of more than 9 digits is no version a release would carry.
  auto parts = [](const std::string& vVersion) -> std::optional<std::vector<int>> {
    std::vector<int> out;
    std::size_t start = 0;
    while (true) {
      std::size_t dot = vVersion.find('.', start);
      std::string part = vVersion.substr(start, dot == std::string::npos ? dot : dot - start);
      // An empty part comes from an empty text, a doubled dot or a dot at either end, and makes
      // the whole version unreadable.
      if (part.empty() || part.size() > 9 ||
          part.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
      out.push_back(std::stoi(part));
      // Tested after the part is stored, so the last part, which has no dot behind it, is kept.
      if (dot == std::string::npos) return out;
      start = dot + 1;
    }
  };
  auto a = parts(vA), b = parts(vB);
  if (!a || !b) return std::nullopt;
  for (std::size_t i = 0; i < std::max(a->size(), b->size()); ++i) {
    // The shorter version is filled up with zeros, so "1.4" and "1.4.0" come out the same.
    int x = i < a->size() ? (*a)[i] : 0, y = i < b->size() ? (*b)[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}
