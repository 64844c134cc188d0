// The unscored find: the questions of a part shuffled and cut to five; a wrong choice is tried
// again as often as it comes, and only a right one moves on.
#include "FindNoLimitPlayer.h"

#include "Error.h"
#include "Scene.h"
#include "cArray.h"
#include "cOvan_Main.h"
#include "cString.h"

namespace {

using M = cOvan_Main;

// The most questions a part asks.
constexpr std::size_t NoLimitQuestions = 5;

}  // namespace

// A part that starts again starts here, so the counters and the list are cleared first. The list
// is built from the suffixes of the mcCorrect children; the mcQuestion clips are merely stopped at
// their first frame and add no question.
bool FindNoLimitPlayer::fSetUp() {
  mQuestionN = 0;
  mTryN = 0;
  mQuestionList.clear();
  for (const auto& clip : mActivity.fPartChildren("mcQuestion")) Scene::fStopAtFirstFrame(clip);
  for (const auto& clip : mActivity.fPartChildren("mcCorrect")) {
    Scene::fStopAtFirstFrame(clip);
    Scene::fShow(clip, false);
    mQuestionList.push_back(Scene::fSuffix(clip));
  }
  Scene::fRest(mActivity.fPartChildren("mcTryAgain"));
  for (const auto& option : mActivity.fPartChildren("rbOption")) {
    Scene::fShow(option, true);
    Scene::fEnable(option, true);
    Scene::fSelect(option, false);
  }
  cArray::fRandomize(mQuestionList);
  // The cut comes after the shuffle, so which five are kept changes from run to run: of eight
  // questions three random ones drop out, while a list of three stays whole.
  if (mQuestionList.size() > NoLimitQuestions) mQuestionList.resize(NoLimitQuestions);
  // Thrown before Signal_Done is sent, so a part without questions does not get as far as asking
  // one.
  if (mQuestionList.empty())
    throw Error("cHintFind_NoScore.GoPart " + mPart.element()->name() +
                " has no question to ask (no mcCorrect_ child)");
  cSys::fDispatch(&mActivity, M::Signal_Done);
  return true;
}

bool FindNoLimitPlayer::fClick(const Handle& vTarget) {
  return fChoose(vTarget, "rbOption");
}

bool FindNoLimitPlayer::fSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  (void)vTarget, (void)vData;
  if (vSignal != M::Signal_Repeat_Question) return false;
  // Entering PlayQuestion again leaves mQuestionN and mTryN as they are, so the same question is
  // repeated and no try is counted here.
  mActivity.pState(M::State_PlayQuestion);
  return true;
}

// Question names are mcCorrect suffixes, so for mcCorrect_3 the right choice is "3".
PartPlayer::Judgement FindNoLimitPlayer::fJudge() {
  return mChoice == mActivity.fQuestion() ? Judgement::Right : Judgement::Wrong;
}

bool FindNoLimitPlayer::fFeedback(const std::string& vState) {
  if (vState == M::State_TryAgain)
    mActivity.fPlayTryAgain(true);
  else
    mActivity.fPlayFeedback(vState, true);
  return true;
}

// Runs before the next PlayQuestion, after a right choice as after a wrong one, so that no old
// feedback or selection is left in the picture. It does not enable options; fSetUp does that.
void FindNoLimitPlayer::fResetQuestion() {
  for (const auto& prefix : {"mcQuestion", "mcCorrect", "mcTryAgain"})
    Scene::fShowAll(mActivity.fPartChildren(prefix), false);
  for (const auto& option : mActivity.fPartChildren("rbOption")) {
    Scene::fSelect(option, false);
    Scene::fShow(option, true);
  }
}

bool FindNoLimitPlayer::fDone() {
  if (mState == M::State_StartPart) {
    // The introduction stays shown at its last frame while the questions are asked.
    mActivity.pState(M::State_PlayQuestion);
  } else if (mState == M::State_Evaluate) {
    // mTryN is not consulted and no branch leads to a Wrong state, which is what makes the tries
    // unlimited.
    mActivity.pState(mCorrect ? M::State_Correct : M::State_TryAgain);
  } else if (mState == M::State_TryAgain) {
    fResetQuestion();
    mActivity.pState(M::State_PlayQuestion);
  } else if (mState == M::State_Correct) {
    fResetQuestion();
    // The size is made signed before 1 is taken off, so the subtraction cannot wrap. With five
    // questions, indexes 0 to 3 move on and index 4 ends the part.
    if (mQuestionN < static_cast<int>(mQuestionList.size()) - 1) {
      mTryN = 0;
      ++mQuestionN;
      mActivity.pState(M::State_PlayQuestion);
    } else {
      mActivity.fNextPart();
    }
  } else {
    return false;
  }
  return true;
}
