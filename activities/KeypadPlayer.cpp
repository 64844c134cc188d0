// The typed answers: up to five prompts shuffled, the keypad's keys, an exact comparison of the
// typed text with the question's key, and the common feedback sounds before the question's clip.
#include "KeypadPlayer.h"

#include "Characters.h"
#include "Error.h"
#include "Scene.h"
#include "cArray.h"
#include "cMovieClip.h"
#include "cOvan_Main.h"
#include "cString.h"

namespace {

// The most questions a part asks, and the most keys an answer takes.
constexpr std::size_t InputQuestions = 5;
constexpr int InputKeys = 4;

}  // namespace

bool KeypadPlayer::fSetUp() {
  cMovieClip& part = mActivity.fPartClip();
  mQuestionList.clear();
  for (const auto& clip : mActivity.fPartChildren("mcQuestion")) {
    Scene::fRest({clip});
    mQuestionList.push_back(Scene::fSuffix(clip));
  }
  cArray::fRandomize(mQuestionList);
  if (mQuestionList.size() > InputQuestions) mQuestionList.resize(InputQuestions);
  if (mQuestionList.empty())
    throw Error("cHintInput.GoPart " + mPart.element()->name() +
                " has no question to ask (no mcQuestion_ child)");
  // Every question asked needs both its feedback clips: a missing one is an artwork error.
  for (const auto& q : mQuestionList) {
    part.fGetChild("mcCorrect_" + q);
    part.fGetChild("mcWrong_" + q);
  }
  Scene::fRest(mActivity.fPartChildren("mcCorrect"));
  Scene::fRest(mActivity.fPartChildren("mcWrong"));
  mChoice.clear();
  fShowTyped();
  mActivity.fResetScoreboard();
  mQuestionN = 0;
  mTryN = 0;
  mScore = 0;
  cSys::fDispatch(&mActivity, cOvan_Main::Signal_Done);
  return true;
}

void KeypadPlayer::fShowTyped() const {
  mActivity.fPartClip().fGetChild("tfInput").element()->setText(mChoice);
}

void KeypadPlayer::fClearTyped() {
  mChoice.clear();
  fShowTyped();
}

bool KeypadPlayer::fAsk() {
  mChoice.clear();
  Scene::fRest(mActivity.fPartChildren("mcCorrect"));
  Scene::fRest(mActivity.fPartChildren("mcWrong"));
  const std::string& q = mActivity.fQuestion();
  for (const auto& clip : mActivity.fPartChildren("mcQuestion")) {
    Scene::fStopAtFirstFrame(clip);
    Scene::fShow(clip, Scene::fSuffix(clip) == q);
  }
  mActivity.fPlayQuestionEntry();
  fSayQuestion();
  return true;
}

bool KeypadPlayer::fSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  (void)vTarget, (void)vData;
  // The feedback sound answers with the state's own name; the question's clip follows it.
  if ((vSignal == cOvan_Main::State_Correct || vSignal == cOvan_Main::State_Wrong) &&
      mState == vSignal) {
    Handle clip = mActivity.fPartClip().fGetChild("mc" + vSignal + "_" + mActivity.fQuestion());
    Scene::fShow(clip, true);
    mActivity.fPlay(clip);
    return true;
  }
  if (vSignal == cOvan_Main::Signal_Repeat_Question) {
    mActivity.fPlayQuestion(cOvan_Main::Signal_Repeat_Timer);
    fSayQuestion();
    return true;
  }
  return false;
}

bool KeypadPlayer::fClick(const Handle& vTarget) {
  if (!vTarget || cString::fPrefix(vTarget.element()->name()) != "pbInput") return false;
  const std::string key = Scene::fSuffix(vTarget);
  if (key == "Clear") {
    fClearTyped();
  } else if (key == "Enter") {
    if (!mChoice.empty()) mActivity.pState(cOvan_Main::State_Evaluate);
  } else if (Characters(mChoice).count() < InputKeys) {
    // The limit is tested before the key is added: a key of several characters may pass it.
    mChoice += key;
    fShowTyped();
  }
  return true;
}

PartPlayer::Judgement KeypadPlayer::fJudge() {
  return mChoice == mActivity.fQuestion() ? Judgement::Right : Judgement::Wrong;
}

bool KeypadPlayer::fFeedback(const std::string& vState) {
  // The typed text stays in view while the feedback plays.
  const std::string& answer =
      vState == cOvan_Main::State_TryAgain ? cOvan_Main::Signal_Done : vState;
  cSys::fStartSound(&mActivity, answer, "FB_" + vState + ".mp3");
  return true;
}

bool KeypadPlayer::fDone() {
  if (mState == cOvan_Main::State_StartPart) {
    mActivity.fShowPartChild("mcStart", false);
    mActivity.pState(cOvan_Main::State_PlayQuestion);
  } else if (mState == cOvan_Main::State_TryAgain) {
    fClearTyped();
    mActivity.pState(cOvan_Main::State_PlayQuestion);
  } else if (mState == cOvan_Main::State_Correct || mState == cOvan_Main::State_Wrong) {
    if (mQuestionN < static_cast<int>(mQuestionList.size()) - 1) {
      mTryN = 0;
      ++mQuestionN;
      fClearTyped();
      mActivity.pState(cOvan_Main::State_PlayQuestion);
    } else {
      mActivity.fNextPart();
    }
  } else {
    return false;
  }
  return true;
}
