// The menu, the first module and the one under every activity: start-up, the course map with its
// unit pop-ups, the account forms, launching activities, their results and the child's progress.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ActivityExchange.h"
#include "Handle.h"
#include "Json.h"
#include "PlayLog.h"
#include "Stateful.h"
#include "cModule.h"

class cConnect;
class cMovieClip;
class cOvan_VideoPlayer;
class cSprite;

// The class is one over several files: cOvan_Menu.cpp (states, start-up, unit scan, map and
// pop-ups), cOvan_MenuForms.cpp (account forms and the on-screen keyboard),
// cOvan_MenuActivities.cpp (a child's play, activities, results, progression and the version),
// cOvan_MenuParents.cpp (the parents' corner), cOvan_MenuMedia.cpp (the media pop-up and its
// downloads) and cOvan_MenuVideo.cpp (the video screen).
class cOvan_Menu : public cModule, public Stateful {
 public:
  static inline const std::string ClassName = "cOvan_Menu";

  // The answers of the form-driven web-service calls.
  static inline const std::string Signal_Service = "Service";
  static inline const std::string Signal_ServiceFailed = "ServiceFailed";
  static inline const std::string Signal_ServiceError = "ServiceError";

  // Where the Android expansion archive is looked for and unpacked, and the store's page.
  static inline const std::string ProjectName = "com.Ovanlearning.kivoriamobile";
  static inline const std::string VersionCode = "1004000";
  static inline const std::string StoreLink = "market://details?id=air." + ProjectName;
  // What a child is told when an activity cannot be played; the trace says why.
  static inline const std::string Message_ActivityFault =
      "Sorry, this game cannot be played now. Please pick another one.";

  explicit cOvan_Menu(const ElementPtr& vElement);

  // The menu's class as the entry makes it known.
  static ClassDefinition fDefinition();
  // The activity controller classes this build has, in the order of the course's class list.
  static std::vector<ClassDefinition> fClassList();

  // The keyboard clip gets its own wrapper; everything else what every module's factory gives.
  static cObject* fCreate(const ElementPtr& vElement);

  void fDtor() override;

  const std::string& pState() const { return mState; }
  // Ends the menu's own players and timers (an activity over the menu keeps its own), then runs
  // the state's entry; the same state runs it again.
  void pState(const std::string& v);
  std::string fStateName() const override { return mState; }

  bool fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override;

  // Below 0 when vA is the older version, 0 when both are the same, above 0 when vA is newer:
  // part by part as numbers, a missing part counting as 0 ("2.0" is newer than "1.4.0"); empty
  // when either text is no dotted version of decimal parts.
  static std::optional<int> fCompareVersions(const std::string& vA, const std::string& vB);

 protected:
  static inline const std::string State_Idle = "Idle";
  static inline const std::string State_Start = "Start";
  static inline const std::string State_Init = "Init";
  static inline const std::string State_Unzip = "Unzip";
  static inline const std::string State_CheckActivity = "CheckActivity";
  static inline const std::string State_GoMap = "GoMap";
  static inline const std::string State_GoUnit = "GoUnit";
  static inline const std::string State_LoadActivity = "LoadActivity";
  static inline const std::string State_GoForm = "GoForm";
  static inline const std::string State_Submit = "Submit";

  std::vector<ClassDefinition> mClassList;
  std::unique_ptr<cConnect> mConnect;
  std::string mPlatform;
  std::string mState;
  cMovieClip* mForm = nullptr;
  cMovieClip* mMap = nullptr;
  cMovieClip* mPopupActivity = nullptr;
  cMovieClip* mPopupMedia = nullptr;
  cMovieClip* mPopup = nullptr;
  cMovieClip* mVideoPlayer = nullptr;
  // Entry u - 1: the activity identifiers of unit u, in pop-up order.
  std::vector<std::vector<std::string>> mActivityList;
  std::int32_t mUnitN = 0;
  std::int32_t mLevelN = 0;
  std::string mActivityID;
  // The current child's result entries (guid, has_score, percent, timestamp, star), kept as the
  // JSON list that is stored and sent, so that what the service adds travels unchanged.
  Json mResult = Json::Array{};
  // access_level, access_unit.
  Json mGameAccessData;
  std::int32_t mParentID = 0;
  std::int32_t mChildID = 0;
  Json mChildList;
  // The running activity; looked up in the runtime's registry before each use.
  cObject* mGameModule = nullptr;
  double mMaxTop = 0;
  double mMaxBottom = 0;
  std::int32_t mUnlocked = 40;
  std::string mVersion = "1.4.0";
  // The clips the menu has played, so that a state change ends those players alone.
  std::vector<std::weak_ptr<Element>> xPlayerClips;

  // The sync behind the map at a signed-in start: the answer it waits for, Sync_Results then
  // Sync_AccessData, or empty when none runs. The map does not wait for it.
  static inline const std::string Sync_Results = "OfflineResultSync";
  static inline const std::string Sync_AccessData = "OfflineAccessDataSync";
  std::string mSync;
  // A step of the sync found no service: told once the sync ends.
  bool xSyncFailed = false;
  // The map came while the sync ran: the version check follows the sync.
  bool xVersionOwed = false;

  // An answer that came while an activity ran, replayed once the menu is back on top.
  std::string mHeldSignal;
  Json mHeldAnswer;
  // The current child's activity runs, for the parents' page.
  PlayLog mPlayLog;

  // Shown in the sign-in form's error box once the form is up: why the parent was signed out.
  std::string mSignInMessage;

  // Level media (cOvan_MenuMedia.cpp): the media pop-up's page, the downloads under way, the
  // item waiting for the answer of the download or stream question, and what the video screen
  // is to play.
  static inline const std::string State_GoMedia = "GoMedia";
  static inline const std::string State_GoVideo = "GoVideo";
  std::string mMediaLabel;
  std::vector<std::string> mDownloadList;
  std::string mToDownload;
  std::string mToStream;
  std::string mVideoURL;
  bool mStreaming = false;
  // How far each download under way has come, in percent, for its box's bar.
  std::map<std::string, double> mDownloadPercent;
  // The download whose progress the runtime's message shows; empty when none.
  std::string xProgressShown;
  // The media identifier of a control's name; an artwork error unless it is a plain name.
  static std::string fMediaId(const std::string& vName);

  std::string mCurrForm;
  std::string mWebService;
  FormFields mPOSTData;
  // Handles, not wrappers: the keyboard and the field live on form frames that come and go.
  Handle mWgtKeyboard;
  Handle mCurrFocusedElement;

  // The video screen (cOvan_MenuVideo.cpp); it plays mVideoURL, a file URL in private storage
  // or, when mStreaming, the media base URL's file.
  static inline const std::string State_LoadVideo = "LoadVideo";
  static inline const std::string State_PlayVideo = "PlayVideo";
  // The video is loaded again in a new player once it has stopped.
  bool mRetryVideo = false;
  // The screen's player: added to the screen's tree, which owns it; forgotten when removed.
  cOvan_VideoPlayer* mVideo = nullptr;

 private:
  // cOvan_Menu.cpp
  void fEnterState(bool vAgain);
  void fOnDone();
  void fInit();
  void fCheckZip();
  void fUnzip();
  void fStartupDecision();
  void fScanUnits(bool vAgain);
  void fRefreshMap();
  void fFocusMap();
  void fClampMap();
  void fShowUnit();
  void fIdle();
  void fShowPopup(const std::string& vLabel);
  void fSignOut();
  // The service no longer knows this sign-in: the device forgets it, a running activity ends,
  // and the sign-in form comes with vMsg.
  void fSignInLost(const std::string& vMsg);
  // A state change ends these and no one else's.
  void fEndOwnPlayers();
  void fStartPlayer(const std::string& vSignal, const ElementPtr& vClip, const Value& vFrom,
                    const Value& vTo = {});
  // An activity module has been started over the menu and has not ended.
  bool fPlaying() const { return mState == State_LoadActivity; }
  bool fOnClick(cObject* vTarget, const Value& vData);
  bool fOnCloseClick(const Handle& vTarget);
  void fOnPopupAnswer(const std::string& vButton);
  void fMoveTo(cMovieClip* vClip, const std::string& vLabel);
  void fShow(const std::string& vName, bool vVisible);
  void fStartMusic();
  std::string fExpansionFile() const;

  // cOvan_MenuVideo.cpp: each answers whether the video screen took the state or signal.
  bool fEnterVideoState();
  bool fOnVideoSignal(const std::string& vSignal, const Value& vData);
  bool fOnVideoClick(const Handle& vTarget);
  void fLoadPlayerArtwork();
  void fPlacePlayer(const ElementPtr& vArtwork);
  void fShowVideoScreen();
  void fVideoStopped();
  void fCloseVideoScreen();
  void fDropPlayer();
  void fOnHolderClick();
  void fOnProgressClick(const Handle& vHotSpot);
  void fShowProgress(double vFraction, double vPlayed, double vLeft);
  // Sign-out, or anything else that leaves the screen while a video plays: the video ends first.
  void fEndVideoScreen();
  Handle fVideoChild(const std::string& vPath) const;
  // Whole minutes and the seconds left, two digits each at least: 75 s is "01:15".
  static std::string fVideoTime(double vSeconds);

  // cOvan_MenuForms.cpp
  void fShowForm();
  void fResetFormFields();
  void fShowChildren();
  void fSubmit();
  bool fValidPasswords(const std::string& vPassword, const std::string& vPassword2);
  void fOnService(const Json& vAnswer);
  void fOnServiceFailed(const Json& vAnswer);
  void fOnServiceError();
  void fShowError(const std::string& vMsg);
  void fShowFormError(const std::string& vMsg);
  void fGoForm(const std::string& vForm);
  void fFocusField(const Handle& vField);
  void fPressKey(const std::string& vKey);
  void fPickCountry(const Handle& vEntry);
  void fToggleDroplist(const Handle& vButton);
  void fShowHint(const std::string& vHint);
  std::string fFieldText(const std::string& vName) const;
  bool fFormShown() const;

  // cOvan_MenuParents.cpp
  void fShowParents(bool vShown);
  // Tells a shown parents' corner again what the store holds now.
  void fRefreshParents();

  // cOvan_MenuMedia.cpp
  void fShowMedia();
  void fShowMediaItem(const std::string& vMedia);
  void fShowMediaProgress(cSprite* vPage, const std::string& vMedia);
  cSprite* fMediaPage();
  bool fOnMediaClick(const Handle& vTarget);
  bool fOnMediaAnswer(const std::string& vButton, const std::string& vLabel);
  bool fOnMediaSignal(const std::string& vSignal, const Value& vData);
  void fStartDownload(const std::string& vMedia);
  void fTellProgress(const std::string& vMedia);
  bool fDownloading(const std::string& vMedia) const;
  static bool fMediaStored(const std::string& vMedia);

  // cOvan_MenuActivities.cpp
  void fPickChild(std::size_t vIndex);
  void fOnPlayService(const Json& vResult);
  void fStartFromDevice();
  void fOnSyncStep(const std::string& vSignal, const Json& vAnswer);
  // A call the child's play needs takes the client over: the sync's answers will not come.
  void fDropSync();
  void fLoadActivity();
  // An activity that could not start or ended on a fault: the trace names it and the fault, the
  // child is told kindly and stays with the unit's pop-up over the map.
  void fActivityFault(const std::string& vWhy);
  void fOnResult(const ResultRecord& vRecord);
  void fProgress();
  void fPlayResult();
  void fOnEndModule(const Value& vData);
  // Where the child goes after an activity: the next one, the unit or the map.
  void fEndModule(const Value& vData);
  void fNextActivity();
  void fOpenNextUnit();
  void fCheckVersion(const Json& vAnswer);
  bool fHasResult(const std::string& vGuid) const;
  // Units count from 1; a unit the scan did not find is done and has no stars.
  bool fUnitDone(int vUnit) const;
  int fUnitStars(int vUnit) const;
  void fSetStars(const std::string& vSuffix, bool vShow);
  cObject* fRunningActivity() const;
  std::int32_t fAccessUnit() const;
  std::int32_t fAccessLevel() const;
  Json fStoredResult(std::int32_t vChildId) const;
  static std::int32_t fLevelOf(const std::string& vActivityID);
  // has_score as a truth value: 1 or true.
  static bool fScored(const Json& vEntry);
};
