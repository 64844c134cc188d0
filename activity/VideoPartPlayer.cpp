// Video parts: GoPart loads the artwork, StartPart the video, PlayVideo plays it; the player's
// end, "pbSkip" and errors lead on.
#include "VideoPartPlayer.h"

#include "Scene.h"
#include "cOvan_Main.h"
#include "cOvan_VideoPlayer.h"

// Takes a video part through three states, the "Done" of each leading to the next: GoPart loads
// the artwork that becomes the player, StartPart loads the video file, and PlayVideo runs until
// the video is dropped and the next part begins. mVideo refers to the activity's own pointer, so
// both sides see the same player come and go.
VideoPartPlayer::VideoPartPlayer(cOvan_Main& vActivity)
    : PartPlayer(vActivity), mVideo(vActivity.mVideo) {}

std::string VideoPartPlayer::fVideoFile(const std::string& vPath, const std::string& vActID,
                                        int vN) {
  return vPath + "/" + vActID + "_Video_" + std::to_string(vN) + ".flv";
}

bool VideoPartPlayer::fSetUp() {
  Scene::fStopAtFirstFrame(mActivity.fPartClip().fGetChild("mcSub"));
  cSys::fStartLoader(&mActivity, cBase::Signal_Done, "VideoPlayer");
  return true;
}

bool VideoPartPlayer::fEnter(const std::string& vState) {
  if (vState == cOvan_Main::State_StartPart) {
    mActivity.pEnabled(false);
    mVideo->fLoadVideo(fVideoFile(mActivity.pPath(), mActivity.pActID(), mPartN));
    return true;
  }
  if (vState == cOvan_Main::State_PlayVideo) {
    mActivity.pEnabled(true);
    mVideo->pVisible(true);
    mVideo->fPlayVideo();
    Scene::fShow(mActivity.fGetChild("pbSkip", false),
                 mActivity.fPartType() == cOvan_Main::Type_Video);
    return true;
  }
  return false;
}

void VideoPartPlayer::fPlaceVideo(const Value& vArtwork) {
  cMovieClip& part = mActivity.fPartClip();
  auto* holder = part.fGetChild("mcVideoHolder").as<cMovieClip>();
  auto* player = new cOvan_VideoPlayer(vArtwork.asElement(), &mActivity, holder, true);
  // One place above the holder, the player covers it directly: a holder at index 3 puts it at 4.
  part.fAddChild(Handle(player), part.fGetChildIndex(Handle(holder)) + 1);
  mVideo = player;
}

void VideoPartPlayer::fReload() {
  mActivity.fDropVideo();
  mActivity.pState(cOvan_Main::State_GoPart);
}

bool VideoPartPlayer::fDone() {
  if (mState == cOvan_Main::State_GoPart) {
    // The player is placed before StartPart is entered, because that state's entry calls mVideo to
    // load the file.
    fPlaceVideo(mActivity.mDoneData);
    mActivity.pState(cOvan_Main::State_StartPart);
  } else if (mState == cOvan_Main::State_StartPart) {
    mActivity.pState(cOvan_Main::State_PlayVideo);
  } else if (mState == cOvan_Main::State_PlayVideo) {
    mActivity.fDropVideo();
    mActivity.fNextPart();
  } else {
    return false;
  }
  return true;
}

bool VideoPartPlayer::fClick(const Handle& vTarget) {
  const std::string name = vTarget ? vTarget.element()->name() : std::string();
  if (name == "mcVideoHolder" && mVideo) {
    if (mVideo->pPaused())
      mVideo->fPlayVideo();
    else
      mVideo->fPauseVideo();
    return true;
  }
  if (name == "pbSkip" && mState == cOvan_Main::State_PlayVideo && mVideo) {
    // This does not go on to the next part itself; fDone does that when "Done" arrives in
    // PlayVideo.
    mVideo->fStopVideo();
    return true;
  }
  return false;
}

bool VideoPartPlayer::fSignal(cObject*, const std::string& vSignal, const Value&) {
  if (vSignal == cOvan_VideoPlayer::Signal_Video_Playing) {
    if (Handle sub = mActivity.fPartChild("mcSub")) {
      const ElementPtr& clip = sub.element();
      // Starting at the clip's current frame, not at frame 1, lets the subtitles go on after a
      // pause from where they stand.
      cSys::fStartPlayer(nullptr, "", clip, clip->currentFrame(), clip->totalFrames(), true);
    }
  } else if (vSignal == "Video_Stopped" || vSignal == cOvan_VideoPlayer::Signal_Video_Paused) {
    cSys::fEndPlayer();
  } else if (vSignal == cOvan_VideoPlayer::Signal_Video_Error) {
    mActivity.pState(cOvan_Main::State_VideoError);
  } else if (vSignal == cOvan_VideoPlayer::Signal_Retry_Video) {
    // The part number is noted before the reload, so requests cannot reload without end. In part 2
    // the first request stores 2 and reloads; the next finds 2 and enters VideoError.
    if (xRetriedPart == mPartN) {
      mActivity.pState(cOvan_Main::State_VideoError);
    } else {
      xRetriedPart = mPartN;
      fReload();
    }
  } else if (vSignal == cOvan_VideoPlayer::Signal_Update_Video_Progress) {
    // The subtitles keep their own time; the progress is for players with a progress bar.
  } else {
    return false;
  }
  return true;
}
