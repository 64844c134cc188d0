// The find in two turns: each question is asked twice, once for each set of check boxes, with
// two tries a turn; the questions of both turns count for the score.
#include "FindTwoTurnPlayer.h"

#include "Scene.h"
#include "cArray.h"
#include "cButton.h"
#include "cHintFind.h"
#include "cString.h"

using Find = cHintFind;

namespace {

// A handle that is null or not a cButton counts as not ticked.
bool isTicked(const Handle& vBox) {
  auto* box = vBox.as<cButton>();
  return box && box->pSelected();
}

}  // namespace

// The mark goes into the names of clips and boxes: question 3 uses mcQuestion_3 and cbOption_3 in
// the first turn, mcQuestion2_3 and cbOption2_3 in the second.
std::string FindTwoTurnPlayer::fTurnMark() const {
  return mActivity.fCurrentPart().vTurn.value_or(0) == 0 ? "" : "2";
}

Handle FindTwoTurnPlayer::fQuestionClip() const {
  return mActivity.fPartClip().fGetChild("mcQuestion" + fTurnMark() + "_" + mActivity.fQuestion());
}

// mQuestionList names each question once though it is asked twice, so the total from fSetUp is
// used: four clips for each turn make 8.
std::size_t FindTwoTurnPlayer::fQuestionCount() const {
  return static_cast<std::size_t>(mActivity.fCurrentPart().vTotalQuestions.value_or(0));
}

// The list comes from the first turn's clips alone; those of the second turn just add to the
// total. Each mcQuestion_ clip needs a mcQuestion2_ clip of the same suffix, since fQuestionClip
// looks for it in the second turn.
bool FindTwoTurnPlayer::fSetUp() {
  mQuestionN = 0;
  mTryN = 0;
  mScore = 0;
  mQuestionList.clear();
  cOvan_Main::PartRecord& part = mActivity.fCurrentPart();
  part.vTotalQuestions = 0;
  part.vTurn = 0;
  part.vScore = 0;
  part.vStars = 0;
  for (const auto& clip : mActivity.fPartChildren("mcQuestion_")) {
    mQuestionList.push_back(Scene::fSuffix(clip));
    ++*part.vTotalQuestions;
  }
  Scene::fRest(mActivity.fPartChildren("mcQuestion_"));
  const auto second = mActivity.fPartChildren("mcQuestion2_");
  Scene::fRest(second);
  *part.vTotalQuestions += static_cast<int>(second.size());
  for (const auto& prefix :
       {"mcCorrect_", "mcCorrect2_", "mcWrong_", "mcWrong2_", "mcTryAgain_", "mcTryAgain2_"})
    Scene::fRest(mActivity.fPartChildren(prefix));
  for (const auto& prefix : {"cbOption_", "cbOption2_"}) {
    for (const auto& box : mActivity.fPartChildren(prefix)) {
      Scene::fShow(box, true);
      Scene::fEnable(box, true);
      Scene::fSelect(box, false);
    }
  }
  cArray::fRandomize(mQuestionList);
  mActivity.fResetScoreboard();
  cSys::fDispatch(&mActivity, Find::Signal_Done);
  return true;
}

// Called for each turn of a question. A ticked box stays closed for the rest of the part, so a box
// that was the answer to an earlier question cannot be chosen again.
bool FindTwoTurnPlayer::fAsk() {
  cSys::fEndTimer();
  mActivity.pEnabled(true);
  const bool first = fTurnMark().empty();
  // The boxes of the other turn rest; a box already ticked takes no click.
  for (const auto& box : mActivity.fPartChildren("cbOption_"))
    Scene::fEnable(box, first && !isTicked(box));
  for (const auto& box : mActivity.fPartChildren("cbOption2_"))
    Scene::fEnable(box, !first && !isTicked(box));
  mActivity.fPlay(fQuestionClip());
  fSayQuestion("Question" + fTurnMark());
  return true;
}

bool FindTwoTurnPlayer::fSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  (void)vTarget, (void)vData;
  if (vSignal != Find::Signal_Repeat_Question) return false;
  // The clip is played with Signal_Repeat_Timer and the state is not entered anew, so the boxes
  // and the count of tries stay untouched.
  mActivity.fPlay(fQuestionClip(), Find::Signal_Repeat_Timer);
  fSayQuestion("Question" + fTurnMark());
  return true;
}

// Both prefixes are accepted, because fAsk has already disabled the boxes of the other turn. A
// null handle is refused before its name is read.
bool FindTwoTurnPlayer::fClick(const Handle& vTarget) {
  if (!vTarget) return false;
  const std::string prefix = cString::fPrefix(vTarget.element()->name());
  if (prefix != "cbOption" && prefix != "cbOption2") return false;
  // A box is ticked only when it is right, after the feedback.
  Scene::fSelect(vTarget, false);
  // Must be set before Evaluate is entered, as fJudge compares it with the question.
  mChoice = Scene::fSuffix(vTarget);
  mActivity.pState(Find::State_Evaluate);
  return true;
}

PartPlayer::Judgement FindTwoTurnPlayer::fJudge() {
  return mChoice == mActivity.fQuestion() ? Judgement::Right : Judgement::Wrong;
}

// A retry gets a sound alone and leaves the boxes as they are. Otherwise the outcome clip is named
// from state, turn and question: a wrong answer to question 3 in the second turn plays mcWrong2_3.
bool FindTwoTurnPlayer::fFeedback(const std::string& vState) {
  if (vState == Find::State_TryAgain) {
    cSys::fStartSound(&mActivity, Find::Signal_Done, "FB_TryAgain.mp3");
    return true;
  }
  const std::string turn = fTurnMark();
  const std::string& q = mActivity.fQuestion();
  const bool correct = vState == Find::State_Correct;
  // This is the box the child chose, which after a wrong answer is not the one fDone ticks. A
  // right box is hidden while its feedback clip plays, and fResetTurn brings it back.
  Handle box = mActivity.fPartChild("cbOption" + turn + "_" + mChoice);
  Scene::fSelect(box, correct);
  Scene::fShow(box, !correct);
  mActivity.fShowPartChild("mcCorrect" + turn + "_" + q, correct);
  mActivity.fShowPartChild("mcWrong" + turn + "_" + q, !correct);
  cMovieClip& part = mActivity.fPartClip();
  mActivity.fPlay(part.fGetChild("mc" + vState + turn + "_" + q));
  return true;
}

// Changes visibility only: ticks and disabled boxes from earlier questions are kept.
void FindTwoTurnPlayer::fResetTurn() {
  for (const auto& prefix : {"mcCorrect_", "mcWrong_", "mcCorrect2_", "mcWrong2_"})
    Scene::fShowAll(mActivity.fPartChildren(prefix), false);
  Scene::fShowAll(mActivity.fPartChildren("cbOption_"), true);
  Scene::fShowAll(mActivity.fPartChildren("cbOption2_"), true);
}

bool FindTwoTurnPlayer::fDone() {
  if (mState == Find::State_StartPart) {
    mActivity.fShowPartChild("mcStart", false);
    mActivity.pState(Find::State_PlayQuestion);
  } else if (mState == Find::State_TryAgain) {
    fResetTurn();
    mActivity.pState(Find::State_PlayQuestion);
  } else if (mState == Find::State_Correct || mState == Find::State_Wrong) {
    fResetTurn();
    // The right box of the turn is ticked, whatever the outcome.
    const std::string turn = fTurnMark();
    Handle right = mActivity.fPartChild("cbOption" + turn + "_" + mActivity.fQuestion());
    Scene::fSelect(right, true);
    Scene::fEnable(right, false);
    mTryN = 0;
    // Question 3 ends its first turn with vTurn at 1 and is asked again with mQuestionN unchanged;
    // its second turn sets vTurn to 0, and only then does mQuestionN move on or the part end.
    mActivity.fCurrentPart().vTurn = turn.empty() ? 1 : 0;
    if (turn.empty()) {
      mActivity.pState(Find::State_PlayQuestion);
    } else if (mQuestionN < static_cast<int>(mQuestionList.size()) - 1) {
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
