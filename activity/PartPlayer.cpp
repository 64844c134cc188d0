// A part player's view of its activity.
#include "PartPlayer.h"

#include "Scene.h"
#include "cOvan_Main.h"
#include "cString.h"

// Ties a player to its activity's own fields by reference, so that a choice stored here is at once
// the activity's choice; the activity must therefore outlive the player.
PartPlayer::PartPlayer(cOvan_Main& vActivity)
    : mActivity(vActivity),
      mState(vActivity.mState),
      mPart(vActivity.mPart),
      mPartN(vActivity.mPartN),
      mCorrect(vActivity.mCorrect),
      mAnimation(vActivity.mAnimation),
      mQuestionList(vActivity.mQuestionList),
      mQuestionN(vActivity.mQuestionN),
      mAnswerList(vActivity.mAnswerList),
      mChoice(vActivity.mChoice),
      mChoiceList(vActivity.mChoiceList),
      mTryN(vActivity.mTryN),
      mScore(vActivity.mScore) {}

std::size_t PartPlayer::fQuestionCount() const {
  return mQuestionList.size();
}

bool PartPlayer::fChoose(const Handle& vTarget, const std::string& vPrefix) {
  if (!vTarget || cString::fPrefix(vTarget.element()->name()) != vPrefix) return false;
  // The choice is stored before the state changes, because Evaluate is where it gets judged. With
  // the prefix "rbOption", a click on "rbOption_cat" stores "cat".
  mChoice = Scene::fSuffix(vTarget);
  mActivity.pState(cOvan_Main::State_Evaluate);
  return true;
}

void PartPlayer::fSayQuestion(const std::string& vWhat) const {
  const std::string name = mActivity.fSoundPrefix() + vWhat + "_" + mActivity.fQuestion() + ".mp3";
  if (cSys::fGetSymbol(name)) cSys::fStartSound(&mActivity, "", name);
}
