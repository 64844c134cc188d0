// The find on a progress path: the questions of a questions clip, one at each of its labels, cut
// to the steps of the path; "pbOption_0" is always the right answer.
#include "FindProgressPlayer.h"

#include "Error.h"
#include "Scene.h"
#include "cArray.h"
#include "cHintFind.h"
#include "cString.h"

using Find = cHintFind;

// Callers use the reference without a check, so a child that is not a cMovieClip has to end in an
// exception here. The message carries mState to tell at which stage the clip was wanted.
cMovieClip& FindProgressPlayer::fClip(const std::string& vName) const {
  auto* clip = mActivity.fPartClip().fGetChild(vName).as<cMovieClip>();
  if (!clip)
    throw Error("cHintFind." + mState + " " + vName + " of " + mPart.element()->name() +
                " is not a timeline clip");
  return *clip;
}

// Counting ends at the first gap: with labels for 0, 1 and 3 the result is 2, and the one for 3 is
// not counted. Labels must therefore be numbered from 0 without holes.
int FindProgressPlayer::fCountLabels(const cMovieClip& vClip, const std::string& vHead) {
  int n = 0;
  while (vClip.fHasLabel(vHead + std::to_string(n))) ++n;
  return n;
}

// Puts the score, the tries and the part's record back to the start, then draws the questions. It
// must run before fAsk, fRunProgress and fDone, which read vProgress without testing whether it
// holds a value.
bool FindProgressPlayer::fSetUp() {
  mQuestionN = 0;
  mTryN = 0;
  mScore = 0;
  cOvan_Main::PartRecord& part = mActivity.fCurrentPart();
  part.vScore = 0;
  part.vStars = 0;
  part.vProgress = 0;
  cMovieClip& progress = fClip("mcProgress");
  progress.fStop(1);
  cMovieClip& questions = fClip("mcQuestions");
  mQuestionList.clear();
  for (int i = 0, n = fCountLabels(questions, "Question_"); i < n; ++i)
    mQuestionList.push_back(std::to_string(i));
  cArray::fRandomize(mQuestionList);
  const auto steps = static_cast<std::size_t>(fCountLabels(progress, "Start_"));
  // One step per question at most: eight questions on a path with Start_0 to Start_4 are cut to
  // five random ones. As vProgress grows by at most one per question, the last one asked needs no
  // label beyond Start_4.
  if (mQuestionList.size() > steps) mQuestionList.resize(steps);
  // Either count being zero empties the list, which is why the message names both clips.
  if (mQuestionList.empty())
    throw Error("cHintFind.GoPart " + mPart.element()->name() +
                " has no question to ask (no label Question_0 in mcQuestions, or no label "
                "Start_0 in mcProgress)");
  Scene::fShow(mActivity.fPartChild("mcQuestions"), false);
  mActivity.fResetScoreboard();
  cSys::fDispatch(&mActivity, Find::Signal_Done);
  return true;
}

// Works in two passes. If mcQuestions is not yet at the question's label, it is hidden and sent
// there with Signal_Delay, and nothing is asked; the question is played and spoken by a call that
// finds the clip already at its label. A retry or a repeat finds it there at once.
bool FindProgressPlayer::fAsk() {
  cSys::fEndTimer();
  cMovieClip& questions = fClip("mcQuestions");
  const std::string label = "Question_" + mActivity.fQuestion();
  if (questions.pCurrentFrame() != questions.fGetLabelFrame(label)) {
    // The figure is placed by right answers, not by questions asked: after three right answers out
    // of five it stands at Start_3.
    fClip("mcProgress").fStop("Start_" + std::to_string(*mActivity.fCurrentPart().vProgress));
    Scene::fShow(&questions, false);
    cSys::fStartPlayer(&mActivity, Find::Signal_Delay, questions.pPeer(), label);
    return true;
  }
  // The feedback clips are hidden before their parent is shown, so the new question does not
  // appear with feedback on top of it.
  for (const auto& name : {"mcCorrect", "mcTryAgain", "mcWrong"}) {
    Handle clip = questions.fGetChild(name);
    Scene::fStopAtFirstFrame(clip);
    Scene::fShow(clip, false);
  }
  Scene::fShow(&questions, true);
  mActivity.pEnabled(true);
  mActivity.fPlay(questions.fGetChild("mcQuestion"));
  fSayQuestion();
  return true;
}

bool FindProgressPlayer::fSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  (void)vTarget, (void)vData;
  if (vSignal != Find::Signal_Repeat_Question) return false;
  mActivity.pState(Find::State_PlayQuestion);
  return true;
}

bool FindProgressPlayer::fClick(const Handle& vTarget) {
  return fChoose(vTarget, "pbOption");
}

// The question does not matter here: choice "0" is right at each label, so the artwork has to put
// the right answer on pbOption_0 throughout.
PartPlayer::Judgement FindProgressPlayer::fJudge() {
  return mChoice == "0" ? Judgement::Right : Judgement::Wrong;
}

// The label is made from the state and the steps already made: a right answer at step 2 runs from
// Correct_2 to Correct_2_End. This relies on fDone raising vProgress only after the feedback.
// Without a start label the figure simply stays where it is.
void FindProgressPlayer::fRunProgress(const std::string& vState) {
  cMovieClip& progress = fClip("mcProgress");
  const std::string from = vState + "_" + std::to_string(*mActivity.fCurrentPart().vProgress);
  if (!progress.fHasLabel(from)) return;
  // The run's end is checked before it starts, so that faulty artwork names what it lacks.
  const std::string to = from + "_End";
  if (!progress.fHasLabel(to))
    throw Error("cHintFind." + vState + " mcProgress of " + mPart.element()->name() + " has " +
                from + " but no " + to);
  cSys::fStartPlayer(&mActivity, "", progress.pPeer(), from, to);
}

bool FindProgressPlayer::fFeedback(const std::string& vState) {
  cMovieClip& questions = fClip("mcQuestions");
  // Each clip is set by comparison with vState, so showing one feedback also hides the other two.
  Scene::fShow(questions.fGetChild("mcCorrect"), vState == Find::State_Correct);
  Scene::fShow(questions.fGetChild("mcWrong"), vState == Find::State_Wrong);
  Scene::fShow(questions.fGetChild("mcTryAgain"), vState == Find::State_TryAgain);
  fRunProgress(vState);
  mActivity.fPlay(questions.fGetChild("mc" + vState));
  return true;
}

bool FindProgressPlayer::fDone() {
  if (mState == Find::State_StartPart) {
    mActivity.fShowPartChild("mcStart", false);
    mActivity.pState(Find::State_PlayQuestion);
  } else if (mState == Find::State_TryAgain) {
    fHideFeedback();
    fResetOptions();
    mActivity.pState(Find::State_PlayQuestion);
  } else if (mState == Find::State_Correct || mState == Find::State_Wrong) {
    fHideFeedback();
    fResetOptions();
    cMovieClip& questions = fClip("mcQuestions");
    for (const auto& name : {"mcCorrect", "mcWrong", "mcTryAgain"})
      Scene::fShow(questions.fGetChild(name), false);
    // Raised after the feedback has ended, because fRunProgress needs the old number. From step 2,
    // a right answer makes the next fAsk place the figure at Start_3, a wrong one at Start_2
    // again.
    if (mCorrect) ++*mActivity.fCurrentPart().vProgress;
    // Moving to a new question clears the tries; the last index, 4 of five questions, ends the
    // part instead.
    if (mQuestionN < static_cast<int>(mQuestionList.size()) - 1) {
      mTryN = 0;
      ++mQuestionN;
      mActivity.pState(Find::State_PlayQuestion);
    } else {
      mActivity.fNextPart();
    }
  } else {
    return false;
  }
  return true;
}
