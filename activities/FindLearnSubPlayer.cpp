// A learning page with sub-scenes: each scene at a frame label of the part, the main one at
// "Main"; an option of the main scene whose name is a label opens that scene after its animation.
#include "FindLearnSubPlayer.h"

#include "Scene.h"
#include "cHintFind.h"
#include "cString.h"

using Find = cHintFind;

FindLearnSubPlayer::FindLearnSubPlayer(cOvan_Main& vActivity, std::string& vPartSub)
    : PartPlayer(vActivity), mPartSub(vPartSub) {}

bool FindLearnSubPlayer::fAtScene(const std::string& vLabel) {
  cMovieClip& part = mActivity.fPartClip();
  if (part.pCurrentFrame() == part.fGetLabelFrame(vLabel)) return true;
  cSys::fStartPlayer(&mActivity, Find::Signal_Delay, mPart.element(), vLabel);
  return false;
}

void FindLearnSubPlayer::fResetScene() {
  Scene::fRest(mActivity.fPartChildren("mcAnimation"));
  for (const auto& option : mActivity.fPartChildren("rbOption")) {
    Scene::fSelect(option, false);
    Scene::fShow(option, true);
  }
}

bool FindLearnSubPlayer::fSetUp() {
  mAnimation = nullptr;
  if (!fAtScene(Find::Label_Main)) return true;
  fResetScene();
  mPartSub = Find::Label_Main;
  cSys::fDispatch(&mActivity, Find::Signal_Done);
  return true;
}

bool FindLearnSubPlayer::fEnter(const std::string& vState) {
  if (vState == Find::State_PlayAnimation) {
    // A main scene's animation plays to its end before its scene opens; the engine plays it.
    if (mPartSub == Find::Label_Main) mActivity.pEnabled(false);
    return false;
  }
  if (vState != Find::State_GoPartSub) return false;
  // An animation left playing belongs to the scene that goes.
  mAnimation = nullptr;
  if (!fAtScene(mPartSub)) {
    Scene::fShow(mPart, false);
    return true;
  }
  fResetScene();
  Scene::fShow(mPart, true);
  cSys::fDispatch(&mActivity, Find::Signal_Done);
  return true;
}

bool FindLearnSubPlayer::fDone() {
  if (mState != Find::State_PlayAnimation) return false;
  fResetScene();
  const std::string opens = Scene::fSuffix(mAnimation);
  if (mPartSub != Find::Label_Main || !mAnimation || !mActivity.fPartClip().fHasLabel(opens))
    return false;
  Scene::fStopAtFirstFrame(mAnimation);
  mAnimation = nullptr;
  mPartSub = opens;
  mActivity.pState(Find::State_GoPartSub);
  return true;
}

bool FindLearnSubPlayer::fClick(const Handle& vTarget) {
  if (!vTarget) return false;
  const std::string& name = vTarget.element()->name();
  if (cString::fPrefix(name) == "rbOption") {
    mActivity.fLearnOptionClick(cString::fSuffix(name));
  } else if (name == "pbBack") {
    mPartSub = Find::Label_Main;
    mActivity.pState(Find::State_GoPartSub);
  } else {
    return false;
  }
  return true;
}
