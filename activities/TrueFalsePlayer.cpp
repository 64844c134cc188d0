// The true-or-false questions: each question and its options at one label of two clips, the
// answer key in "tfAnswers", the common feedback sounds, then the answer shown.
#include "TrueFalsePlayer.h"

#include "Error.h"
#include "LabelledQuestion.h"
#include "Scene.h"
#include "cArray.h"
#include "cMovieClip.h"
#include "cOvan_Main.h"
#include "cString.h"

namespace {

using M = cOvan_Main;

}  // namespace

// Asks a part's questions in random order, with one judged choice for each. fSetUp builds the
// shuffled list and the answer key, and fGoQuestion moves both clips to the question's label.
// After the choice, fDone leads from Evaluate through Correct or Wrong to ShowAnswer, then to the
// next question or the next part. mCorrect carries the verdict between these steps, and fClip
// throws when a clip they need is absent.
cMovieClip& TrueFalsePlayer::fClip(const std::string& vName) const {
  auto* clip = mActivity.fPartClip().fGetChild(vName).as<cMovieClip>();
  if (!clip)
    throw Error("cHintFind_TrueFalse." + mState + " " + vName + " of " + mPart.element()->name() +
                " is not a timeline clip");
  return *clip;
}

// Read when the options are set up, when the question ends and when the answer is shown, so that
// these three places agree.
bool TrueFalsePlayer::fOptionsLater() const {
  return mActivity.fPartType() == M::Type_YesNo2;
}

bool TrueFalsePlayer::fSetUp() {
  mQuestionN = 0;
  mTryN = 0;
  mScore = 0;
  // The part's record is reset along with the player's own counters, so a part entered again
  // starts from zero.
  M::PartRecord& part = mActivity.fCurrentPart();
  part.vScore = 0;
  part.vStars = 0;
  cMovieClip& questions = fClip("mcQuestions");
  Scene::fShow(&fClip("mcOptions"), false);
  Scene::fShow(&questions, false);
  mQuestionList = LabelledQuestion::fNumbers(questions);
  if (mQuestionList.empty())
    throw Error("cHintFind_TrueFalse.GoPart " + mPart.element()->name() +
                " has no question to ask (no label Question_0 in mcQuestions)");
  // Only the list of question numbers is shuffled. The clips and the answer key keep their order,
  // because both are reached through the question and not through its place in the list.
  cArray::fRandomize(mQuestionList);
  mAnswerList = LabelledQuestion::fAnswerKey(mActivity.fPartClip().fGetChild("tfAnswers"));
  mActivity.fResetScoreboard();
  Scene::fShow(mPart, true);
  cSys::fDispatch(&mActivity, M::Signal_Done);
  return true;
}

bool TrueFalsePlayer::fEnter(const std::string& vState) {
  if (vState == M::State_GoQuestion)
    fGoQuestion();
  else if (vState == M::State_ShowAnswer)
    fShowAnswer();
  else
    return false;
  return true;
}

void TrueFalsePlayer::fGoQuestion() {
  cMovieClip& questions = fClip("mcQuestions");
  cMovieClip& options = fClip("mcOptions");
  Scene::fShow(&questions, false);
  Scene::fShow(&options, false);
  // When fMoveTo returns false, the entry ends with both clips hidden and without Signal_Done. The
  // children below are touched only once it has returned true.
  if (!LabelledQuestion::fMoveTo(&mActivity, questions, options, mActivity.fQuestion())) return;
  Scene::fStopAtFirstFrame(questions.fGetChild("mcQuestion"));
  Scene::fShow(&questions, true);
  for (const auto& option : options.fGetChildList(std::string("rbOption"))) {
    // The selection is cleared so that the choice made at the last question does not show at this
    // one.
    Scene::fSelect(option, false);
    Scene::fShow(option, !fOptionsLater());
  }
  Scene::fShow(options.fGetChild("mcAnswer"), false);
  Scene::fShow(options.fGetChild("mcCorrect"), false);
  Scene::fShow(&options, true);
  cSys::fDispatch(&mActivity, M::Signal_Done);
}

// Input is enabled before the question is played, so the child may answer without waiting for its
// end.
bool TrueFalsePlayer::fAsk() {
  cSys::fEndTimer();
  mActivity.pEnabled(true);
  mActivity.fPlay(fClip("mcQuestions").fGetChild("mcQuestion"));
  fSayQuestion();
  return true;
}

// Replays the question without changing state or tries; Signal_Repeat_Timer at its end leads to
// the next wait.
bool TrueFalsePlayer::fSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  (void)vTarget, (void)vData;
  if (vSignal != M::Signal_Repeat_Question) return false;
  mActivity.fPlay(fClip("mcQuestions").fGetChild("mcQuestion"), M::Signal_Repeat_Timer);
  fSayQuestion();
  return true;
}

bool TrueFalsePlayer::fClick(const Handle& vTarget) {
  return fChoose(vTarget, "rbOption");
}

// Compares mChoice with the key's entry for the current question; a result other than a match
// counts as Wrong.
PartPlayer::Judgement TrueFalsePlayer::fJudge() {
  return LabelledQuestion::fIsAnswer(mAnswerList, mActivity.fQuestion(), mChoice)
             ? Judgement::Right
             : Judgement::Wrong;
}

bool TrueFalsePlayer::fFeedback(const std::string& vState) {
  // The state's name is part of the file name, so each feedback state needs a sound named after
  // it. The end of the sound takes fDone on to ShowAnswer.
  cSys::fStartSound(&mActivity, M::Signal_Done, "FB_" + vState + ".mp3");
  return true;
}

void TrueFalsePlayer::fShowAnswer() {
  cMovieClip& options = fClip("mcOptions");
  // In YesNo2 a right answer replaces the question on screen, while after a wrong one the question
  // stays beside the answer.
  if (mCorrect && fOptionsLater()) Scene::fShow(&fClip("mcQuestions"), false);
  Handle shown = options.fGetChild(mCorrect ? "mcCorrect" : "mcAnswer");
  Scene::fShow(shown, true);
  mActivity.fPlay(shown);
}

bool TrueFalsePlayer::fDone() {
  if (mState == M::State_StartPart) {
    // The introduction stays shown at its last frame while the questions are asked.
    mActivity.pState(M::State_GoQuestion);
  } else if (mState == M::State_PlayQuestion) {
    if (fOptionsLater())
      Scene::fShowAll(fClip("mcOptions").fGetChildList(std::string("rbOption")), true);
    // Returning false after showing the options leaves the rest of this step to the caller.
    return false;
  } else if (mState == M::State_Evaluate) {
    mActivity.pState(mCorrect ? M::State_Correct : M::State_Wrong);
  } else if (mState == M::State_Correct || mState == M::State_Wrong) {
    mActivity.pState(M::State_ShowAnswer);
  } else if (mState == M::State_ShowAnswer) {
    cMovieClip& options = fClip("mcOptions");
    // Both answer clips are hidden, whichever was shown, before the next question or part.
    Scene::fShow(options.fGetChild("mcCorrect"), false);
    Scene::fShow(options.fGetChild("mcAnswer"), false);
    // With five questions mQuestionN runs from 0 to 4: at 3 there is one more to ask, at 4 the
    // part is over.
    if (mQuestionN < static_cast<int>(mQuestionList.size()) - 1) {
      mTryN = 0;
      ++mQuestionN;
      mActivity.pState(M::State_GoQuestion);
    } else {
      mActivity.fNextPart();
    }
  } else {
    return false;
  }
  return true;
}
