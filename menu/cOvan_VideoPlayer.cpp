// The video player's states over the runtime's video stream: load (ready at the start, paused),
// play with a progress report, pause, stop; the stream's events become the owner's signals.
#include "cOvan_VideoPlayer.h"

#include <algorithm>

namespace {
// The host as the player tells it apart: the platform setting, not the operating system's name,
// so that a desktop Linux is not taken for a tablet.
std::string hostOf(const std::string& vPlatform) {
  if (vPlatform == "WIN") return "Windows";
  if (vPlatform == "AND") return "Android";
  return "iOS";
}
}  // namespace

cOvan_VideoPlayer::cOvan_VideoPlayer(const ElementPtr& vArtwork, cObject* vRoot,
                                     cMovieClip* vHolder, bool vScale, bool vLive)
    : cModule(vArtwork), mRoot(vRoot), mHolder(vHolder), mScale(vScale) {
  if (vLive) mServer = cSys::fGetSetting("video-server");
  mOS = hostOf(cSys::pPlatform());
  pVisible(false);
  // Clicks on the picture go to the area under it, which the owner listens to.
  mPeer->setMouseEnabled(false);
  mPeer->setMouseChildren(false);
}

void cOvan_VideoPlayer::fDtor() {
  cSys::fEndTimer(this);
  // The stream's reader thread ends and is joined here.
  if (mStream) mStream->close();
  mStream.reset();
  cModule::fDtor();
}

double cOvan_VideoPlayer::pTotalTimes() const {
  return mMetaData ? (*mMetaData)["duration"].asNumber() : 0;
}

void cOvan_VideoPlayer::fLoadVideo(const std::string& vVideo) {
  mVideo = vVideo;
  pState(State_LoadVideo);
}

void cOvan_VideoPlayer::fPlayVideo() {
  pState(State_PlayVideo);
}

void cOvan_VideoPlayer::fPauseVideo() {
  if (mState == State_PlayVideo) pState(State_PauseVideo);
}

void cOvan_VideoPlayer::fStopVideo() {
  pState(State_StopVideo);
}

void cOvan_VideoPlayer::fSeekVideo(double vPercentage) {
  if (!mMetaData || !mStream) return;
  mStream->seek(std::clamp(vPercentage, 0.0, 1.0) * pTotalTimes());
}

void cOvan_VideoPlayer::fToOwner(const std::string& vSignal, const Value& vData) {
  if (mRoot) cSys::fDispatch(mRoot, vSignal, vData, true);
}

void cOvan_VideoPlayer::pState(const std::string& v) {
  mState = v;
  // Only a load waits for the metadata.
  if (v != State_LoadVideo) cSys::fEndTimer(this, Signal_MetaData_Timeout);
  if (v == State_LoadVideo) {
    xDoneSent = false;
    xMetaDataWaits = 0;
    xReadyOnMetaData = false;
    if (!mConnected || !mStream) {
      mStream.reset();
      fConnect();
      return;
    }
    mStream->play(mVideo);
    cSys::fStartTimer(this, Signal_MetaData_Timeout, MetaDataTimeoutMs);
    cSys::fDispatch(this, Signal_Done, {}, true);
  } else if (v == State_PlayVideo) {
    if (!mMetaData) {
      if (++xMetaDataWaits > MetaDataWaits) {
        fGiveUp();
        return;
      }
      cSys::fStartTimer(this, Signal_Delay, 1000);
      return;
    }
    xDoneSent = false;
    pVisible(true);
    pEnabled(true);
    mPaused = false;
    mStopped = false;
    cSys::fStartTimer(this, Signal_Update_Video_Progress, DISPLAY_TIMER_UPDATE_DELAY);
    if (mStream) mStream->resume();
  } else if (v == State_PauseVideo) {
    cSys::fEndTimer(this, Signal_Update_Video_Progress);
    mPaused = true;
    if (mStream) mStream->pause();
    cSys::fDispatch(this, Signal_Done, {}, true);
  } else if (v == State_StopVideo) {
    cSys::fEndTimer(this, Signal_Update_Video_Progress);
    mStopped = true;
    if (mStream) {
      mStream->pause();
      mStream->seek(0);
      mStream->close();
    }
    cSys::fDispatch(this, Signal_Done, {}, true);
  }
}

void cOvan_VideoPlayer::fConnect() {
  mConnected = false;
  // No streaming server: the connection plays files and URLs directly and is up at once. The
  // runtime speaks to no streaming server, so a live connection is refused.
  const std::string code =
      mServer ? "NetConnection.Connect.Failed" : "NetConnection.Connect.Success";
  cSys::fDispatch(this, Signal_Video_Status, Value(code), true);
}

void cOvan_VideoPlayer::onMetaData(const Json& vInfo) {
  mMetaData = vInfo;
  if (mScale) {
    pW(mHolder->pW());
    pH(mHolder->pH());
    pX(mHolder->pX());
    pY(mHolder->pY());
  } else {
    const double w = vInfo["width"].asNumber(), h = vInfo["height"].asNumber();
    pW(w);
    pH(h);
    pX(mHolder->pX() + (mHolder->pW() - w) / 2);
    pY(mHolder->pY() + (mHolder->pH() - h) / 2);
  }
  if (xReadyOnMetaData && mState == State_LoadVideo) fReady();
}

void cOvan_VideoPlayer::fOnStatus(const std::string& vCode) {
  // The stream's events are for whoever reads the trace, not for the child's screen.
  cSys::fTrace("connect : " + vCode);
  if (vCode == "NetConnection.Connect.Success") {
    xClient.onBWCheck();
    mConnected = true;
    mStream = cSys::fNewVideoStream(this, Signal_Video_Status, Signal_Video_MetaData);
    mStream->attach(fGetChild("xvideoDisplay").element());
    mStream->setVolume(1);
    cSys::fDispatch(this, Signal_Delay, {}, true);
  } else if (vCode == VideoStream::Status_BufferFull) {
    if (mOS == "Android" && mFirstTime) {
      mFirstTime = false;
      if ((mStopped || mPaused) && mStream) mStream->resume();
    }
  } else if (vCode == VideoStream::Status_SizeChanged) {
    fToOwner(Signal_Retry_Video);
    pState(State_Idle);
  } else if (vCode == VideoStream::Status_PlayStart) {
    if (mState == State_StopVideo) cSys::fDispatch(this, Signal_Done, {}, true);
  } else if (vCode == VideoStream::Status_PlayStop) {
    if (mState == State_PlayVideo && !mStopped) pState(State_StopVideo);
  } else if (vCode == VideoStream::Status_Paused) {
    fToOwner(Signal_Video_Paused);
  } else if (vCode == VideoStream::Status_Resumed) {
    fToOwner(Signal_Video_Playing);
  } else if (vCode == VideoStream::Status_NotFound) {
    fToOwner(Signal_Video_Error);
    pState(State_Idle);
  }
}

void cOvan_VideoPlayer::fGiveUp() {
  cSys::fTrace("video " + mVideo + ": no metadata came");
  // The stream's reader would go on waiting on a host that sends nothing.
  if (mStream) mStream->close();
  fToOwner(Signal_Video_Error);
  pState(State_Idle);
}

void cOvan_VideoPlayer::fReportProgress() {
  const double duration = pTotalTimes();
  const double played = mStream ? std::clamp(mStream->time(), 0.0, std::max(duration, 0.0)) : 0;
  Json record(Json::Object{{"vProgress", duration > 0 ? played / duration : 0.0},
                           {"vPlayed", played},
                           {"vLeft", std::max(0.0, duration - played)}});
  fToOwner(Signal_Update_Video_Progress, Value(record));
  cSys::fStartTimer(this, Signal_Update_Video_Progress, DISPLAY_TIMER_UPDATE_DELAY);
}

void cOvan_VideoPlayer::fReady() {
  xReadyOnMetaData = false;
  cSys::fEndTimer(this, Signal_MetaData_Timeout);
  if (mStream) {
    mStream->pause();
    mStream->seek(0);
  }
  fToOwner(Signal_Done);
}

void cOvan_VideoPlayer::fOnDone() {
  if (mState == State_LoadVideo) {
    // Ready means its size and length are known: the owner plays it without waiting.
    if (mMetaData)
      fReady();
    else
      xReadyOnMetaData = true;
  } else if (mState == State_StopVideo) {
    if (xDoneSent) return;
    xDoneSent = true;
    fToOwner(Signal_Done);
  } else if (mState != State_PlayVideo && mState != State_PauseVideo) {
    pState(State_Idle);
  }
}

bool cOvan_VideoPlayer::fOnSignal(cObject* vTarget, const std::string& vSignal,
                                  const Value& vData) {
  if (vSignal == Signal_Video_Status) {
    fOnStatus(vData.asText());
  } else if (vSignal == Signal_Video_MetaData) {
    onMetaData(vData.asJson());
  } else if (vSignal == Signal_Update_Video_Progress) {
    fReportProgress();
  } else if (vSignal == Signal_Delay) {
    pState(mState);
  } else if (vSignal == Signal_MetaData_Timeout) {
    fGiveUp();
  } else if (vSignal == Signal_Start) {
    pState(State_Idle);
  } else if (vSignal == Signal_Done) {
    fOnDone();
  } else {
    return cModule::fOnSignal(vTarget, vSignal, vData);
  }
  return false;
}
