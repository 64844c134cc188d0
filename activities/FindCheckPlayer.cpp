// The find game's basic question types: one question per "mcCorrect_<q>", shuffled and cut to
// "tfQuestionCount"; options as radio buttons (Check, Check2, Check3) or check boxes in pairs
// (CheckWithCombo).
#include "FindCheckPlayer.h"

#include <charconv>

#include "Characters.h"
#include "Error.h"
#include "Scene.h"
#include "cArray.h"
#include "cOvan_Main.h"
#include "cString.h"

namespace {

using M = cOvan_Main;

// The questions the artwork asks for: its text read as a whole number, as int() reads it.
int questionCount(const Handle& vField, const std::string& vPart) {
  const std::string text = vField.element()->text();
  // A text that is empty or all blanks has no first character to read; the start is then put at
  // the end, so that the parse fails and the throw below reports it.
  std::size_t begin = text.find_first_not_of(" \t\r\n");
  int n = 0;
  const char* first = text.data() + (begin == std::string::npos ? text.size() : begin);
  // A number too large for int sets ec as well, and so ends in the same error.
  auto [end, ec] = std::from_chars(first, text.data() + text.size(), n);
  if (ec != std::errc() || end == first)
    throw Error("cHintFind.GoPart tfQuestionCount of " + vPart + " holds \"" + text +
                "\", not a number of questions");
  return n;
}

}  // namespace

// Every type test in this class comes through here, so a subclass that overrides it changes the
// set-up, judging, feedback and clicks together.
const std::string& FindCheckPlayer::fType() const {
  return mActivity.fPartType();
}

bool FindCheckPlayer::fSetUp() {
  const std::string& name = mPart.element()->name();
  mQuestionN = 0;
  mQuestionList.clear();
  mTryN = 0;
  mScore = 0;
  // A part that starts again starts from no score.
  mActivity.fCurrentPart().vScore = 0;
  mActivity.fCurrentPart().vStars = 0;
  Scene::fRest(mActivity.fPartChildren("mcQuestion"));
  for (const auto& clip : mActivity.fPartChildren("mcCorrect")) {
    Scene::fStopAtFirstFrame(clip);
    Scene::fShow(clip, false);
    // The suffix is the question's key from here on: "mcCorrect_3" gives "3". In CheckWithCombo it
    // names the pair, as in "2_5".
    mQuestionList.push_back(Scene::fSuffix(clip));
  }
  Scene::fRest(mActivity.fPartChildren("mcWrong"));
  Scene::fRest(mActivity.fPartChildren("mcTryAgain"));
  // Every kind of option comes back at the start of a run, whatever the last run left hidden.
  for (const auto& prefix : {"rbOption", "cbOption", "pbOption"}) {
    for (const auto& option : mActivity.fPartChildren(prefix)) {
      Scene::fShow(option, true);
      Scene::fEnable(option, true);
      Scene::fSelect(option, false);
    }
  }
  // The markers must be hidden for a new run, because fResetOptions takes a visible marker to mean
  // that its option is used up.
  Scene::fShowAll(mActivity.fPartChildren("mcAnswer"), false);
  mAnswerList.clear();
  if (fType() == M::Type_Check2 || fType() == M::Type_Check3) {
    // One answer per character as a reader counts them (grapheme clusters).
    if (Handle answers = mActivity.fPartChild("tfAnswers")) {
      // The key "BAC" gives B for question 0, A for question 1 and C for question 2. The place in
      // the key is the question's own number, so shuffling the questions does not disturb it.
      Characters key(answers.element()->text());
      for (int i = 0; i < key.count(); ++i) mAnswerList.push_back(key.slice(i, i + 1));
    }
  }
  mActivity.fResetScoreboard();
  // Shuffled before it is cut: with ten questions and a count of four, a random four remain. A
  // count above the number of questions keeps them all.
  cArray::fRandomize(mQuestionList);
  if (Handle count = mActivity.fPartChild("tfQuestionCount")) {
    int keep = questionCount(count, name);
    if (keep >= 0 && keep < static_cast<int>(mQuestionList.size()))
      mQuestionList.resize(static_cast<std::size_t>(keep));
  }
  if (mQuestionList.empty())
    throw Error("cHintFind.GoPart " + name + " has no question to ask (no mcCorrect_ child, " +
                "or a tfQuestionCount of 0)");
  cSys::fDispatch(&mActivity, M::Signal_Done);
  return true;
}

// Only CheckWithCombo prepares its own asking; the other types return false at once.
bool FindCheckPlayer::fAsk() {
  if (fType() != M::Type_CheckWithCombo) return false;
  for (const auto& option : mActivity.fPartChildren("cbOption")) {
    Scene::fShow(option, true);
    Scene::fEnable(option, true);
    Scene::fSelect(option, false);
  }
  for (const auto& prefix : {"mcCorrect", "mcWrong", "mcTryAgain"})
    Scene::fRest(mActivity.fPartChildren(prefix));
  // Choices of an earlier try are dropped here, so on a retry the child picks both boxes again.
  mChoiceList.clear();
  mActivity.fPlayQuestionEntry();
  return true;
}

// The index counts from 0. If the question does not start with a number, i keeps its -1 and the
// result is empty, as it is for a question past the end of the key.
std::string FindCheckPlayer::fKeyedAnswer(const std::string& vQuestion) const {
  int i = -1;
  std::from_chars(vQuestion.data(), vQuestion.data() + vQuestion.size(), i);
  if (i < 0 || i >= static_cast<int>(mAnswerList.size())) return {};
  return mAnswerList[static_cast<std::size_t>(i)];
}

// Check compares the choice with the question itself, Check2 and Check3 with the answer key.
// CheckWithCombo is judged after each box, so it can stay undecided after the first.
PartPlayer::Judgement FindCheckPlayer::fJudge() {
  const std::string& q = mActivity.fQuestion();
  bool right = false;
  if (fType() == M::Type_Check) {
    right = mChoice == q;
  } else if (fType() == M::Type_Check2 || fType() == M::Type_Check3) {
    const std::string key = fKeyedAnswer(q);
    // An empty key means that the question has no answer, and no choice may match it.
    right = !key.empty() && mChoice == key;
  } else if (mChoiceList.size() < 2) {
    // fClick adds the box before it enters Evaluate, so the list holds one here. For "2_5" a first
    // box 5 waits for its partner; a first box 7 falls through and is wrong at once.
    const std::string& last = mChoiceList.back();
    if (last == cString::fPrefix(q) || last == cString::fSuffix(q)) {
      // Half of the pair: the child picks the second box, and hears the question again if
      // none comes.
      mActivity.pState(M::State_Idle);
      mActivity.fStartRepeat();
      return Judgement::Undecided;
    }
  } else {
    const std::string& c1 = mChoiceList[0];
    const std::string& c2 = mChoiceList[1];
    // The boxes may be picked in either order: 5 and then 2 also matches "2_5".
    right = q == c1 + "_" + c2 || q == c2 + "_" + c1;
  }
  return right ? Judgement::Right : Judgement::Wrong;
}

bool FindCheckPlayer::fFeedback(const std::string& vState) {
  if (vState == M::State_TryAgain)
    fTryAgain();
  else
    fCorrectOrWrong(vState);
  return true;
}

void FindCheckPlayer::fCorrectOrWrong(const std::string& vState) {
  const std::string& q = mActivity.fQuestion();
  const bool correct = vState == M::State_Correct;
  if (fType() == M::Type_CheckWithCombo) {
    // For "2_5" the boxes 2 and 5 are hidden while the feedback clip plays, and the other boxes
    // are shown unselected.
    const std::string a = cString::fPrefix(q), b = cString::fSuffix(q);
    for (const auto& option : mActivity.fPartChildren("cbOption")) {
      Scene::fSelect(option, false);
      Scene::fShow(option, Scene::fSuffix(option) != a && Scene::fSuffix(option) != b);
    }
    // Both clips are set each time, so the one for the opposite outcome cannot stay on screen.
    mActivity.fShowPartChild("mcCorrect_" + q, correct);
    mActivity.fShowPartChild("mcWrong_" + q, !correct);
    mActivity.fPlay(mActivity.fPartClip().fGetChild("mc" + vState + "_" + q));
    return;
  }
  // With the feedback clip the chosen option shows the outcome; without it a sound speaks it.
  if (mActivity.fPartChild("mc" + vState + "_" + q)) {
    // A wrong choice loses its selection and a right one keeps it.
    Scene::fSelect(mActivity.fPartChild("rbOption_" + mChoice), correct);
    if (fType() == M::Type_Check) mActivity.fShowPartChild("pbOption_" + q, false);
  }
  mActivity.fPlayFeedback(vState, fType() == M::Type_Check);
}

void FindCheckPlayer::fTryAgain() {
  if (fType() == M::Type_CheckWithCombo) {
    // The last box is the one at fault: a wrong first box is judged at once, and a second box is
    // reached only when the first was half of the pair. After 2 and then 7 for "2_5", box 7 is
    // hidden and mcTryAgain_7 plays.
    const std::string& last = mChoiceList.back();
    const std::string& q = mActivity.fQuestion();
    for (const auto& option : mActivity.fPartChildren("cbOption"))
      Scene::fShow(option, Scene::fSuffix(option) != last);
    mActivity.fShowPartChild("mcCorrect_" + q, false);
    mActivity.fShowPartChild("mcWrong_" + q, false);
    Handle clip = mActivity.fPartClip().fGetChild("mcTryAgain_" + last);
    Scene::fShow(clip, true);
    mActivity.fPlay(clip);
    return;
  }
  // The button is hidden only when a clip exists for this choice; fResetOptions brings it back
  // when the try-again ends.
  if (fType() == M::Type_Check && mActivity.fPartChild("mcTryAgain_" + mChoice))
    mActivity.fShowPartChild("pbOption_" + mChoice, false);
  mActivity.fPlayTryAgain(fType() == M::Type_Check);
}

bool FindCheckPlayer::fDone() {
  if (mState == M::State_StartPart) {
    mActivity.fShowPartChild("mcStart", false);
    mActivity.pState(M::State_PlayQuestion);
  } else if (mState == M::State_Evaluate && fType() == M::Type_Check3) {
    // Check3 leaves Evaluate here on the stored result, for Correct or Wrong and with no TryAgain.
    mActivity.pState(mCorrect ? M::State_Correct : M::State_Wrong);
  } else if (mState == M::State_Correct || mState == M::State_Wrong) {
    fAnswered();
  } else if (mState == M::State_TryAgain) {
    fHideFeedback();
    fResetOptions();
    mActivity.pState(M::State_PlayQuestion);
  } else {
    return false;
  }
  return true;
}

void FindCheckPlayer::fAnswered() {
  // The marker has to be shown before fResetOptions runs, because that call hides the options
  // whose marker is visible. In the other order the option just answered would come back.
  mActivity.fShowPartChild("mcAnswer_" + mActivity.fQuestion(), true);
  fHideFeedback();
  fResetOptions();
  if (mQuestionN < static_cast<int>(mQuestionList.size()) - 1) {
    mTryN = 0;
    ++mQuestionN;
    mActivity.pState(M::State_PlayQuestion);
  } else {
    mActivity.fNextPart();
  }
}

// The "mcAnswer" markers are left out on purpose of the list: they stay up from question to
// question as the record of what was answered.
void FindCheckPlayer::fHideFeedback() {
  for (const auto& prefix : {"mcQuestion", "mcCorrect", "mcWrong", "mcTryAgain"})
    Scene::fShowAll(mActivity.fPartChildren(prefix), false);
}

void FindCheckPlayer::fResetOptions() {
  // The loop variable is a std::string so that the comparisons below compare text and not
  // pointers.
  for (const std::string prefix : {"rbOption", "pbOption", "cbOption"}) {
    for (const auto& option : mActivity.fPartChildren(prefix)) {
      // With mcAnswer_3 visible, rbOption_3, pbOption_3 and cbOption_3 stay hidden.
      Handle marker = mActivity.fPartChild("mcAnswer_" + Scene::fSuffix(option));
      Scene::fShow(option, !Scene::fVisible(marker));
      if (prefix != "pbOption") Scene::fSelect(option, false);
      // Undoes the disabling that fClick did when the box was picked.
      if (prefix == "cbOption") Scene::fEnable(option, true);
    }
  }
}

bool FindCheckPlayer::fClick(const Handle& vTarget) {
  if (!vTarget) return false;
  const std::string& name = vTarget.element()->name();
  const std::string prefix = cString::fPrefix(name);
  if (prefix == "rbOption" && fType() != M::Type_CheckWithCombo) {
    // The choice is stored before the state changes, since the judging that belongs to Evaluate
    // reads it.
    mChoice = cString::fSuffix(name);
    mActivity.pState(M::State_Evaluate);
  } else if (prefix == "cbOption" && fType() == M::Type_CheckWithCombo) {
    // The box stays selected and takes no second click.
    Scene::fEnable(vTarget, false);
    mChoiceList.push_back(cString::fSuffix(name));
    mActivity.pState(M::State_Evaluate);
  } else if (prefix == "pbOption" || name == "pbBack") {
    // Nothing in these types; "pbBack" must not end the module here.
  } else {
    return false;
  }
  return true;
}
