// The menu's video screen: a level video or audio piece from private storage or streamed from the
// media base URL, in the video player, with play and pause animations, a bar to seek on and times.
#include <algorithm>
#include <cmath>

#include "Error.h"
#include "cMovieClip.h"
#include "cOvan_Menu.h"
#include "cOvan_VideoPlayer.h"
#include "cString.h"
#include "cTextField.h"

bool cOvan_Menu::fEnterVideoState() {
  if (mState == State_GoVideo) {
    fLoadPlayerArtwork();
  } else if (mState == State_LoadVideo) {
    if (mVideo) mVideo->fLoadVideo(mVideoURL);
  } else if (mState == State_PlayVideo) {
    fShowVideoScreen();
  } else {
    return false;
  }
  return true;
}

bool cOvan_Menu::fOnVideoSignal(const std::string& vSignal, const Value& vData) {
  if (vSignal == Signal_Done) {
    if (mState == State_GoVideo) {
      // Only the loader answers this state, with the artwork's root.
      if (vData.isElement()) fPlacePlayer(vData.asElement());
    } else if (mState == State_LoadVideo) {
      pState(State_PlayVideo);
    } else if (mState == State_PlayVideo) {
      fVideoStopped();
    } else {
      return false;
    }
  } else if (vSignal == cOvan_VideoPlayer::Signal_Update_Video_Progress) {
    if (mStreaming || !vData.isJson()) return true;
    const Json& p = vData.asJson();
    fShowProgress(p["vProgress"].asNumber(0), std::floor(p["vPlayed"].asNumber(0)),
                  std::floor(p["vLeft"].asNumber(0)));
  } else if (vSignal == cOvan_VideoPlayer::Signal_Video_Error) {
    // Playing, this ends the screen; loading, it goes on to the screen, which waits for the
    // parent to close it. A stopped player's late report finds neither.
    if (mState == State_LoadVideo || mState == State_PlayVideo)
      cSys::fDispatch(this, Signal_Done, {}, true);
  } else if (vSignal == cOvan_VideoPlayer::Signal_Retry_Video) {
    if (!mVideo) return true;
    mRetryVideo = true;
    mVideo->fStopVideo();
  } else if (vSignal == cOvan_VideoPlayer::Signal_Video_Playing ||
             vSignal == cOvan_VideoPlayer::Signal_Video_Paused) {
    // The screen shows what the parent asked for, not what the stream reports.
  } else {
    return false;
  }
  return true;
}

bool cOvan_Menu::fOnVideoClick(const Handle& vTarget) {
  const std::string& name = vTarget.element()->name();
  const Element* parent = vTarget.element()->parent();
  if ((name == "pbClose" || name == "pbBack") && parent && parent->name() == "mcVideoPlayer") {
    // The parent's close wins over a reload that was asked for.
    mRetryVideo = false;
    if (mVideo && mState == State_PlayVideo)
      mVideo->fStopVideo();
    else if (mState == State_GoVideo || mState == State_LoadVideo)
      fCloseVideoScreen();
    else
      mVideoPlayer->pVisible(false);
  } else if (name == "mcVideoHolder") {
    fOnHolderClick();
  } else if (name == "hsVideoProgress") {
    fOnProgressClick(vTarget);
  } else {
    return false;
  }
  return true;
}

void cOvan_Menu::fLoadPlayerArtwork() {
  fDropPlayer();
  cSys::fStartLoader(this, Signal_Done, "VideoPlayer");
}

void cOvan_Menu::fPlacePlayer(const ElementPtr& vArtwork) {
  auto* holder = mVideoPlayer->fGetChild("mcVideoHolder").as<cMovieClip>();
  if (!holder) throw Error("cOvan_Menu: the video screen's mcVideoHolder must be a clip");
  mVideo = new cOvan_VideoPlayer(vArtwork, this, holder, true, false);
  mVideoPlayer->fAddChild(Handle(mVideo), mVideoPlayer->fGetChildIndex(Handle(holder)) + 1);
  pState(State_LoadVideo);
}

void cOvan_Menu::fShowVideoScreen() {
  cSys::fEndSound(this, "BGM");
  mForm->pVisible(false);
  mPopupActivity->pVisible(false);
  mPopupMedia->pVisible(true);
  mPopup->pVisible(false);
  mVideoPlayer->pVisible(true);
  fShow("mcLoading_Landscape", false);
  fShow("mcLoading_Portrait", false);
  for (const char* c : {"mcPlayAnimation", "mcPauseAnimation", "mcVideoControl"})
    fVideoChild(c).element()->setVisible(false);
  if (!mStreaming) fShowProgress(0, 0, 0);
  // A load that failed leaves no player behind: the screen waits for the parent to close it.
  if (!mVideo) return;
  mVideo->pVisible(true);
  mVideo->fPlayVideo();
}

void cOvan_Menu::fVideoStopped() {
  fDropPlayer();
  if (mRetryVideo) {
    mRetryVideo = false;
    pState(State_GoVideo);
    return;
  }
  fCloseVideoScreen();
}

void cOvan_Menu::fCloseVideoScreen() {
  fDropPlayer();
  mForm->pVisible(false);
  mPopupActivity->pVisible(false);
  mPopupMedia->pVisible(true);
  mPopup->pVisible(false);
  mVideoPlayer->pVisible(false);
  fStartMusic();
  pState(State_Idle);
}

void cOvan_Menu::fDropPlayer() {
  if (!mVideo) return;
  cOvan_VideoPlayer* video = mVideo;
  mVideo = nullptr;
  // Out of the tree, the runtime destroys the player, and its stream's reader is joined.
  mVideoPlayer->fRemoveChild(Handle(video));
}

void cOvan_Menu::fEndVideoScreen() {
  if (mState != State_GoVideo && mState != State_LoadVideo && mState != State_PlayVideo) return;
  mRetryVideo = false;
  // Taken out whole, the player sends no "Done" that a later state would take for its own.
  fDropPlayer();
  mVideoPlayer->pVisible(false);
  fStartMusic();
}

void cOvan_Menu::fOnHolderClick() {
  if (!mVideo) return;
  const ElementPtr play = fVideoChild("mcPlayAnimation").element();
  const ElementPtr pause = fVideoChild("mcPauseAnimation").element();
  if (mVideo->pPaused()) {
    play->setVisible(true);
    pause->setVisible(false);
    fVideoChild("mcVideoControl").element()->setVisible(false);
    fStartPlayer("", play, 1, play->totalFrames());
    mVideo->fPlayVideo();
  } else {
    play->setVisible(false);
    pause->setVisible(true);
    fVideoChild("mcVideoControl").element()->setVisible(!mStreaming);
    fStartPlayer("", pause, 1, pause->totalFrames());
    mVideo->fPauseVideo();
  }
}

void cOvan_Menu::fOnProgressClick(const Handle& vHotSpot) {
  auto* spot = vHotSpot.as<cDisplayObject>();
  if (!mVideo || !spot) return;
  // The bar's length in the hot spot's own units, where the pointer is read.
  const double width = spot->pScaleX() != 0 ? spot->pW() / std::abs(spot->pScaleX()) : 0;
  const double x = spot->pMousePos().x;
  if (!(width > 0) || !std::isfinite(x)) return;
  // Artwork drawn a little past the hot spot's width still seeks to the end, not nowhere.
  const double f = std::clamp(x / width, 0.0, 1.0);
  mVideo->fSeekVideo(f);
  const double total = mVideo->pTotalTimes();
  // Before its length is known the player does not seek, so the bar stays where it is.
  if (mVideo->pPaused() && total > 0)
    fShowProgress(f, std::floor(total * f), std::floor(total * (1 - f)));
}

void cOvan_Menu::fShowProgress(double vFraction, double vPlayed, double vLeft) {
  auto* bar = fVideoChild("mcVideoControl/mcVideoBar/mcVideoProgress").as<cDisplayObject>();
  auto* knob = fVideoChild("mcVideoControl/mcVideoBar/hsVideoDrag").as<cDisplayObject>();
  auto* played = fVideoChild("mcVideoControl/tfPlayedTime").as<cTextField>();
  auto* left = fVideoChild("mcVideoControl/tfLeftTime").as<cTextField>();
  if (!bar || !knob || !played || !left)
    throw Error("cOvan_Menu: the video screen's bar, knob and times must be wrapped");
  bar->pScaleX(std::isfinite(vFraction) ? std::clamp(vFraction, 0.0, 1.0) : 0);
  knob->pX(bar->pX() + bar->pW());
  played->pText(fVideoTime(vPlayed));
  left->pText(fVideoTime(vLeft));
}

Handle cOvan_Menu::fVideoChild(const std::string& vPath) const {
  Handle at(mVideoPlayer);
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = vPath.find('/', start);
    auto* box = at.as<cSprite>();
    if (!box) throw Error("cOvan_Menu: the video screen's " + vPath + " lies in no clip");
    at = box->fGetChild(vPath.substr(start, slash == std::string::npos ? slash : slash - start));
    if (slash == std::string::npos) return at;
    start = slash + 1;
  }
}

std::string cOvan_Menu::fVideoTime(double vSeconds) {
  // A length not known yet reads as nothing; a day caps what a clock of minutes has to show.
  const long long s = std::isfinite(vSeconds) && vSeconds > 0
                          ? static_cast<long long>(std::min(vSeconds, 86400.0))
                          : 0;
  auto twoDigits = [](long long v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  return twoDigits(s / 60) + ":" + twoDigits(s % 60);
}
