// The find by listening: the questions and their options at labels of two clips, the answer key
// in "tfAnswers", audio buttons beside the options, the right answer shown after a wrong one.
#include "FindListenPlayer.h"

#include <charconv>

#include "Characters.h"
#include "Error.h"
#include "Scene.h"
#include "cArray.h"
#include "cHintFind.h"
#include "cString.h"

using Find = cHintFind;

// Looks the child up on each call and keeps no pointer to it. The error names the state, which
// tells at which step the clip was needed.
cMovieClip& FindListenPlayer::fClip(const std::string& vName) const {
  auto* clip = mActivity.fPartClip().fGetChild(vName).as<cMovieClip>();
  if (!clip)
    throw Error("cHintFind." + mState + " " + vName + " of " + mPart.element()->name() +
                " is not a timeline clip");
  return *clip;
}

bool FindListenPlayer::fSetUp() {
  mQuestionN = 0;
  mTryN = 0;
  mScore = 0;
  cOvan_Main::PartRecord& part = mActivity.fCurrentPart();
  part.vScore = 0;
  part.vStars = 0;
  cMovieClip& questions = fClip("mcQuestions");
  Scene::fShow(&fClip("mcOptions"), false);
  Scene::fShow(&questions, false);
  mQuestionList.clear();
  // The labels must count up from 0 without a gap, as the search stops at the first number not
  // found: Question_0, Question_1 and Question_3 give two questions.
  for (int i = 0; questions.fHasLabel("Question_" + std::to_string(i)); ++i)
    mQuestionList.push_back(std::to_string(i));
  if (mQuestionList.empty())
    throw Error("cHintFind.GoPart " + mPart.element()->name() +
                " has no question to ask (no label Question_0 in mcQuestions)");
  cArray::fRandomize(mQuestionList);
  // One answer per character as a reader counts them.
  Characters key(mActivity.fPartClip().fGetChild("tfAnswers").element()->text());
  // The answers stay in the order of the question numbers while mQuestionList is shuffled; fJudge
  // looks them up by number and not by mQuestionN.
  mAnswerList.clear();
  for (int i = 0; i < key.count(); ++i) mAnswerList.push_back(key.slice(i, i + 1));
  mActivity.fResetScoreboard();
  for (const auto& prefix : {"mcCorrect", "mcWrong", "mcTryAgain"})
    Scene::fRest(mActivity.fPartChildren(prefix));
  cSys::fDispatch(&mActivity, Find::Signal_Done);
  return true;
}

bool FindListenPlayer::fEnter(const std::string& vState) {
  if (vState == Find::State_StartPart) {
    // Only the part's own introduction; the message clip's is not used here.
    if (Handle start = mActivity.fPartChild("mcStart")) {
      // Clicks stay off during the introduction; fAsk turns them on again.
      mActivity.pEnabled(false);
      Scene::fShow(start, true);
      mActivity.fPlay(start);
    } else {
      // Without an introduction the signal is sent directly, so that the part still moves on to
      // its first question.
      cSys::fDispatch(&mActivity, Find::Signal_Done);
    }
  } else if (vState == Find::State_GoQuestion) {
    fGoQuestion();
  } else if (vState == Find::State_ShowAnswer) {
    Handle answer = fClip("mcOptions").fGetChild("mcAnswer");
    Scene::fShow(answer, true);
    mActivity.fPlay(answer);
  } else {
    return false;
  }
  return true;
}

// Runs in two passes. If either clip is not at the question's label, both are hidden and sent
// there, and Signal_Delay leads back into this state; the next pass finds them in place and shows
// them.
void FindListenPlayer::fGoQuestion() {
  for (const auto& prefix : {"mcCorrect", "mcWrong", "mcTryAgain"})
    Scene::fRest(mActivity.fPartChildren(prefix));
  cMovieClip& questions = fClip("mcQuestions");
  cMovieClip& options = fClip("mcOptions");
  Scene::fShow(&questions, false);
  Scene::fShow(&options, false);
  const std::string label = "Question_" + mActivity.fQuestion();
  if (questions.pCurrentFrame() != questions.fGetLabelFrame(label) ||
      options.pCurrentFrame() != options.fGetLabelFrame(label)) {
    // Only this player answers with Signal_Delay. The one for the options has an empty signal, so
    // that the move is reported once and not twice.
    cSys::fStartPlayer(&mActivity, Find::Signal_Delay, questions.pPeer(), label);
    cSys::fStartPlayer(&mActivity, "", options.pPeer(), label);
    return;
  }
  Scene::fStopAtFirstFrame(questions.fGetChild("mcQuestion"));
  Scene::fShow(&questions, true);
  for (const auto& option : options.fGetChildList(std::string("rbOption")))
    Scene::fSelect(option, false);
  Scene::fShowAll(options.fGetChildList(std::string("pbAudio")), true);
  // The answer belongs to ShowAnswer, so it is hidden before the options become visible; otherwise
  // it would give the question away.
  Scene::fShow(options.fGetChild("mcAnswer"), false);
  Scene::fShow(&options, true);
  cSys::fDispatch(&mActivity, Find::Signal_Done);
}

void FindListenPlayer::fPlayQuestionClip(bool vFromRepeat, const std::string& vSignal) {
  Handle handle = fClip("mcQuestions").fGetChild("mcQuestion");
  auto* question = handle.as<cMovieClip>();
  const ElementPtr& clip = handle.element();
  // The short form needs both a repeat and a "Repeat" label in the clip. Otherwise the clip plays
  // from frame 1; both forms run to the last frame.
  const bool repeat = vFromRepeat && question && question->fHasLabel("Repeat");
  cSys::fStartPlayer(&mActivity, vSignal, clip, repeat ? Value(std::string("Repeat")) : Value(1),
                     clip->totalFrames());
  fSayQuestion();
}

// A retry comes here without passing fGoQuestion, so the selection is cleared again and the audio
// buttons that fJudge hid are brought back.
bool FindListenPlayer::fAsk() {
  cSys::fEndTimer();
  mActivity.pEnabled(true);
  cMovieClip& options = fClip("mcOptions");
  for (const auto& option : options.fGetChildList(std::string("rbOption")))
    Scene::fSelect(option, false);
  Scene::fShowAll(options.fGetChildList(std::string("pbAudio")), true);
  // From the second try on, the question is played in its repeat form.
  fPlayQuestionClip(mTryN > 0, Find::Signal_Done);
  return true;
}

bool FindListenPlayer::fSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  (void)vTarget, (void)vData;
  if (vSignal != Find::Signal_Repeat_Question) return false;
  // Answers with Signal_Repeat_Timer and not Signal_Done, so that a repeat is not taken for the
  // end of the first asking.
  fPlayQuestionClip(true, Find::Signal_Repeat_Timer);
  return true;
}

bool FindListenPlayer::fClick(const Handle& vTarget) {
  return fChoose(vTarget, "rbOption");
}

PartPlayer::Judgement FindListenPlayer::fJudge() {
  // The audio buttons go away as soon as a choice is judged, so they are not offered during the
  // feedback.
  Scene::fShowAll(fClip("mcOptions").fGetChildList(std::string("pbAudio")), false);
  // A question past the end of the key has no right answer.
  const std::string& q = mActivity.fQuestion();
  // The question is a number written by fSetUp, so it parses. With the key "CAB", question "2" is
  // right for the choice "B".
  std::size_t i = 0;
  std::from_chars(q.data(), q.data() + q.size(), i);
  const bool right = i < mAnswerList.size() && mChoice == mAnswerList[i];
  return right ? Judgement::Right : Judgement::Wrong;
}

bool FindListenPlayer::fFeedback(const std::string& vState) {
  if (vState == Find::State_TryAgain) {
    cSys::fStartSound(&mActivity, Find::Signal_Done, "FB_TryAgain.mp3");
  } else if (Handle clip = mActivity.fPartChild("mc" + vState + "_" + mChoice)) {
    Scene::fShow(clip, true);
    mActivity.fPlay(clip);
  } else {
    cSys::fStartSound(&mActivity, Find::Signal_Done, "FB_" + vState + ".mp3");
  }
  return true;
}

// Correct goes straight to fAnswered, while Wrong first passes through ShowAnswer. TryAgain
// returns to PlayQuestion and not to GoQuestion, because both clips already stand at the right
// label.
bool FindListenPlayer::fDone() {
  if (mState == Find::State_StartPart) {
    mActivity.fShowPartChild("mcStart", false);
    mActivity.pState(Find::State_GoQuestion);
  } else if (mState == Find::State_TryAgain) {
    mActivity.pState(Find::State_PlayQuestion);
  } else if (mState == Find::State_Correct || mState == Find::State_ShowAnswer) {
    fAnswered();
  } else if (mState == Find::State_Wrong) {
    mActivity.pState(Find::State_ShowAnswer);
  } else {
    return false;
  }
  return true;
}

void FindListenPlayer::fAnswered() {
  // Hidden by mChoice, the same key under which fFeedback showed them.
  mActivity.fShowPartChild("mcCorrect_" + mChoice, false);
  mActivity.fShowPartChild("mcWrong_" + mChoice, false);
  Scene::fShow(fClip("mcOptions").fGetChild("mcAnswer"), false);
  if (mQuestionN < static_cast<int>(mQuestionList.size()) - 1) {
    // The tries are counted per question; a count left over would make fAsk play the next question
    // in its repeat form.
    mTryN = 0;
    ++mQuestionN;
    // A new question needs GoQuestion, which moves both clips to its label before it is asked.
    mActivity.pState(Find::State_GoQuestion);
  } else {
    mActivity.fNextPart();
  }
}
