// A learning page of the typed-input activity: the option chosen moves the shared animation clip
// to its label and plays the animation there; another option may be chosen meanwhile.
#include "InputLearnPlayer.h"

#include "Error.h"
#include "Scene.h"
#include "cMovieClip.h"
#include "cOvan_Main.h"
#include "cString.h"

cMovieClip& InputLearnPlayer::fAnimations() const {
  auto* clip = mActivity.fPartClip().fGetChild("mcAnimations").as<cMovieClip>();
  if (!clip)
    throw Error("cHintInput." + mState + " mcAnimations of " + mPart.element()->name() +
                " is not a timeline clip");
  return *clip;
}

bool InputLearnPlayer::fSetUp() {
  for (const auto& option : mActivity.fPartChildren("rbOption")) Scene::fSelect(option, false);
  Scene::fShow(&fAnimations(), false);
  cSys::fDispatch(&mActivity, cOvan_Main::Signal_Done);
  return true;
}

bool InputLearnPlayer::fClick(const Handle& vTarget) {
  // The keypad and everything else on a learning page answer nothing.
  if (!vTarget || cString::fPrefix(vTarget.element()->name()) != "rbOption") return false;
  mChoice = Scene::fSuffix(vTarget);
  mActivity.pState(cOvan_Main::State_PlayAnimation);
  return true;
}

bool InputLearnPlayer::fEnter(const std::string& vState) {
  if (vState != cOvan_Main::State_PlayAnimation) return false;
  mActivity.pEnabled(true);
  cMovieClip& animations = fAnimations();
  const std::string label = "Option_" + mChoice;
  if (animations.pCurrentFrame() != animations.fGetLabelFrame(label)) {
    Scene::fShow(&animations, false);
    cSys::fStartPlayer(&mActivity, cOvan_Main::Signal_Delay, animations.pPeer(), label);
    return true;
  }
  Scene::fShow(&animations, true);
  mActivity.fPlay(animations.fGetChild("mcAnimation"));
  return true;
}

bool InputLearnPlayer::fDone() {
  if (mState != cOvan_Main::State_PlayAnimation) return false;
  Scene::fShow(&fAnimations(), false);
  Scene::fSelect(mActivity.fPartClip().fGetChild("rbOption_" + mChoice, false), false);
  mActivity.pState(cOvan_Main::State_Idle);
  return true;
}
