// The find game's question types: the question list of a part, the judging of each type, the
// feedback on options, answer markers and the option reset.
#include "cHintFind.h"

#include <charconv>

#include "Characters.h"
#include "Error.h"
#include "cArray.h"
#include "cButton.h"
#include "cString.h"

namespace {

void show(const Handle& vElement, bool vVisible) {
  if (vElement) vElement.element()->setVisible(vVisible);
}

void stopAtFirstFrame(const Handle& vElement) {
  vElement.element()->gotoFrame(1, false);
}

void select(const Handle& vElement, bool vSelected) {
  if (auto* button = vElement.as<cButton>()) button->pSelected(vSelected);
}

void enable(const Handle& vElement, bool vEnabled) {
  if (auto* wrapper = vElement.as<cDisplayObject>()) wrapper->pEnabled(vEnabled);
}

std::string suffixOf(const Handle& vElement) {
  return cString::fSuffix(vElement.element()->name());
}

// The questions the artwork asks for: its text read as a whole number, as int() reads it.
int questionCount(const Handle& vField, const std::string& vPart) {
  const std::string text = vField.element()->text();
  std::size_t begin = text.find_first_not_of(" \t\r\n");
  int n = 0;
  const char* first = text.data() + (begin == std::string::npos ? text.size() : begin);
  auto [end, ec] = std::from_chars(first, text.data() + text.size(), n);
  if (ec != std::errc() || end == first)
    throw Error("cHintFind.GoPart tfQuestionCount of " + vPart + " holds \"" + text +
                "\", not a number of questions");
  return n;
}

// The parts of the types below count for the activity's stars.
const std::vector<std::string>& countedTypes() {
  using F = cHintFind;
  static const std::vector<std::string> types{F::Type_Check,          F::Type_Check2,
                                              F::Type_Check3,         F::Type_CheckWithProgress,
                                              F::Type_CheckWithSub,   F::Type_CheckWithSub2,
                                              F::Type_CheckWithSub3,  F::Type_CheckWithCombo,
                                              F::Type_CheckWithListen};
  return types;
}

}  // namespace

cHintFind::cHintFind(const ElementPtr& vElement) : cOvan_Main(vElement) {}

bool cHintFind::fIsBasicType() const {
  const std::string& t = fPartType();
  return t == Type_Check || t == Type_Check2 || t == Type_Check3 || t == Type_CheckWithCombo;
}

bool cHintFind::fIsPlayable() const {
  const std::string& t = fPartType();
  return fIsBasicType() || t == Type_Video || t == Type_Video2 || t == Type_Animation ||
         t == Type_Learn;
}

// ---- states ----

void cHintFind::pState(const std::string& v) {
  fStatePrologue(v);
  if (v == State_Start) {
    fStartEntry(ClassName);
  } else if (v == State_GoPart) {
    fGoPartEntry();
  } else if (v == State_PlayQuestion && fPartType() == Type_CheckWithCombo) {
    fComboPlayQuestion();
  } else if (v == State_Evaluate) {
    fEvaluateEntry();
  } else if (v == State_Correct || v == State_Wrong) {
    fFeedbackEntry(v);
  } else if (v == State_TryAgain) {
    fTryAgainEntry();
  } else if (v == State_Result) {
    fResultEntry(countedTypes(), true);
  } else {
    cOvan_Main::pState(v);
  }
}

void cHintFind::fGoPartEntry() {
  fGoPartPreamble();
  if (!fIsPlayable()) {
    // The sub-scene, progress and listening types come with a later version of this class; the
    // child can still leave through the menu or a part button.
    cSys::fSetMessage("ERROR - " + mPart.element()->name() +
                          ": this program cannot play parts of the type " + fPartType() + " yet.",
                      -1);
    pState(State_Idle);
    return;
  }
  if (!fIsBasicType()) {
    cOvan_Main::pState(State_GoPart);
    return;
  }
  cMovieClip& part = fPartClip();
  const std::string& name = mPart.element()->name();
  mQuestionN = 0;
  mQuestionList.clear();
  mTryN = 0;
  mScore = 0;
  // A part that starts again starts from no score.
  fCurrentPart().vScore = 0;
  fCurrentPart().vStars = 0;
  for (const auto& clip : part.fGetChildList(std::string("mcQuestion"))) {
    stopAtFirstFrame(clip);
    show(clip, false);
  }
  for (const auto& clip : part.fGetChildList(std::string("mcCorrect"))) {
    stopAtFirstFrame(clip);
    show(clip, false);
    mQuestionList.push_back(suffixOf(clip));
  }
  for (const auto& prefix : {"mcWrong", "mcTryAgain"}) {
    for (const auto& clip : part.fGetChildList(std::string(prefix))) {
      stopAtFirstFrame(clip);
      show(clip, false);
    }
  }
  for (const auto& prefix : {"rbOption", "cbOption"}) {
    for (const auto& option : part.fGetChildList(std::string(prefix))) {
      show(option, true);
      enable(option, true);
      select(option, false);
    }
  }
  for (const auto& marker : part.fGetChildList(std::string("mcAnswer"))) show(marker, false);
  mAnswerList.clear();
  if (fPartType() == Type_Check2 || fPartType() == Type_Check3) {
    // One answer per character as a reader counts them (grapheme clusters).
    if (Handle answers = part.fGetChild("tfAnswers", false)) {
      Characters key(answers.element()->text());
      for (int i = 0; i < key.count(); ++i) mAnswerList.push_back(key.slice(i, i + 1));
    }
  }
  auto* board = part.fGetChild("mcScoreboard").as<cMovieClip>();
  if (!board) throw Error("cHintFind.GoPart mcScoreboard of " + name + " is not a timeline clip");
  board->fStop(1);
  board->fGetChild("mcScorebar").element()->setScaleX(0);
  cArray::fRandomize(mQuestionList);
  if (Handle count = part.fGetChild("tfQuestionCount", false)) {
    int keep = questionCount(count, name);
    if (keep >= 0 && keep < static_cast<int>(mQuestionList.size()))
      mQuestionList.resize(static_cast<std::size_t>(keep));
  }
  if (mQuestionList.empty())
    throw Error("cHintFind.GoPart " + name + " has no question to ask (no mcCorrect_ child, " +
                "or a tfQuestionCount of 0)");
  cSys::fDispatch(this, Signal_Done);
}

void cHintFind::fComboPlayQuestion() {
  cMovieClip& part = fPartClip();
  for (const auto& option : part.fGetChildList(std::string("cbOption"))) {
    show(option, true);
    enable(option, true);
    select(option, false);
  }
  for (const auto& prefix : {"mcCorrect", "mcWrong", "mcTryAgain"}) {
    for (const auto& clip : part.fGetChildList(std::string(prefix))) {
      stopAtFirstFrame(clip);
      show(clip, false);
    }
  }
  mChoiceList.clear();
  cOvan_Main::pState(State_PlayQuestion);
}

std::string cHintFind::fKeyedAnswer(const std::string& vQuestion) const {
  int i = -1;
  std::from_chars(vQuestion.data(), vQuestion.data() + vQuestion.size(), i);
  if (i < 0 || i >= static_cast<int>(mAnswerList.size())) return {};
  return mAnswerList[static_cast<std::size_t>(i)];
}

void cHintFind::fEvaluateEntry() {
  cSys::fEndTimer();
  pEnabled(false);
  const std::string& type = fPartType();
  const std::string& q = fQuestion();
  if (type == Type_Check) {
    ++mTryN;
    mCorrect = mChoice == q;
  } else if (type == Type_Check2 || type == Type_Check3) {
    ++mTryN;
    const std::string right = fKeyedAnswer(q);
    mCorrect = !right.empty() && mChoice == right;
  } else {
    const std::string a = cString::fPrefix(q), b = cString::fSuffix(q);
    if (mChoiceList.size() < 2) {
      const std::string& last = mChoiceList.back();
      if (last == a || last == b) {
        // Half of the pair: the child picks the second box.
        pState(State_Idle);
        return;
      }
      ++mTryN;
      mCorrect = false;
    } else {
      ++mTryN;
      const std::string& c1 = mChoiceList[0];
      const std::string& c2 = mChoiceList[1];
      mCorrect = q == c1 + "_" + c2 || q == c2 + "_" + c1;
    }
  }
  if (mCorrect) fScoreRightAnswer(mQuestionList.size());
  cSys::fDispatch(this, Signal_Done);
}

void cHintFind::fFeedbackEntry(const std::string& vState) {
  const std::string& type = fPartType();
  const std::string& q = fQuestion();
  const bool correct = vState == State_Correct;
  cMovieClip& part = fPartClip();
  if (type == Type_CheckWithCombo) {
    const std::string a = cString::fPrefix(q), b = cString::fSuffix(q);
    for (const auto& option : part.fGetChildList(std::string("cbOption"))) {
      select(option, false);
      show(option, suffixOf(option) != a && suffixOf(option) != b);
    }
    fShowPartChild("mcCorrect_" + q, correct);
    fShowPartChild("mcWrong_" + q, !correct);
    fPlay(part.fGetChild("mc" + vState + "_" + q));
    return;
  }
  // With the feedback clip the chosen option shows the outcome; without it a sound speaks it.
  if (fPartChild("mc" + vState + "_" + q)) {
    select(fPartChild("rbOption_" + mChoice), correct);
    if (type == Type_Check) fShowPartChild("pbOption_" + q, false);
  }
  fPlayFeedback(vState, type == Type_Check);
}

void cHintFind::fTryAgainEntry() {
  const std::string& type = fPartType();
  if (type == Type_CheckWithCombo) {
    const std::string& last = mChoiceList.back();
    const std::string& q = fQuestion();
    for (const auto& option : fPartClip().fGetChildList(std::string("cbOption")))
      show(option, suffixOf(option) != last);
    fShowPartChild("mcCorrect_" + q, false);
    fShowPartChild("mcWrong_" + q, false);
    Handle clip = fPartClip().fGetChild("mcTryAgain_" + last);
    show(clip, true);
    fPlay(clip);
    return;
  }
  if (type == Type_Check && fPartChild("mcTryAgain_" + mChoice))
    fShowPartChild("pbOption_" + mChoice, false);
  fPlayTryAgain(type == Type_Check);
}

// ---- "Done" ----

void cHintFind::fDone() {
  const bool basic = !mPartList.empty() && fIsBasicType();
  if (mState == State_StartPart && basic) {
    fShowPartChild("mcStart", false);
    pState(State_PlayQuestion);
  } else if (mState == State_Evaluate && basic && fPartType() == Type_Check3) {
    pState(mCorrect ? State_Correct : State_Wrong);
  } else if ((mState == State_Correct || mState == State_Wrong) && basic) {
    fAnswered();
  } else if (mState == State_TryAgain && basic) {
    fHideFeedback();
    fResetOptions();
    pState(State_PlayQuestion);
  } else {
    cOvan_Main::fDone();
  }
}

void cHintFind::fAnswered() {
  fShowPartChild("mcAnswer_" + fQuestion(), true);
  fHideFeedback();
  fResetOptions();
  if (mQuestionN < static_cast<int>(mQuestionList.size()) - 1) {
    mTryN = 0;
    ++mQuestionN;
    pState(State_PlayQuestion);
  } else {
    fNextPart();
  }
}

void cHintFind::fHideFeedback() {
  for (const auto& prefix : {"mcQuestion", "mcCorrect", "mcWrong", "mcTryAgain"})
    for (const auto& clip : fPartClip().fGetChildList(std::string(prefix))) show(clip, false);
}

void cHintFind::fResetOptions() {
  for (const auto& prefix : {"rbOption", "pbOption", "cbOption"}) {
    for (const auto& option : fPartClip().fGetChildList(std::string(prefix))) {
      Handle marker = fPartChild("mcAnswer_" + suffixOf(option));
      show(option, !(marker && marker.element()->visible()));
      const std::string kind = prefix;
      if (kind != "pbOption") select(option, false);
      if (kind == "cbOption") enable(option, true);
    }
  }
}

// ---- signals ----

bool cHintFind::fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  if (vSignal != Signal_Click || mPartList.empty())
    return cOvan_Main::fOnSignal(vTarget, vSignal, vData);
  Handle target(vTarget);
  const std::string name = target ? target.element()->name() : std::string();
  const std::string prefix = cString::fPrefix(name), x = cString::fSuffix(name);
  const std::string& type = fPartType();
  if (prefix == "rbOption" && (type == Type_Check || type == Type_Check2 || type == Type_Check3)) {
    mChoice = x;
    pState(State_Evaluate);
  } else if (prefix == "rbOption" && type == Type_Learn) {
    fLearnOptionClick(x);
  } else if (prefix == "cbOption" && type == Type_CheckWithCombo) {
    // The box stays selected and takes no second click.
    enable(target, false);
    mChoiceList.push_back(x);
    pState(State_Evaluate);
  } else if (prefix == "pbOption" || name == "pbBack") {
    // Nothing in these types; "pbBack" must not end the module here.
  } else if (prefix == "pbAudio") {
    cSys::fEndSound();
    cSys::fStartSound(this, "", "Audio_" + x + ".mp3");
  } else {
    return cOvan_Main::fOnSignal(vTarget, vSignal, vData);
  }
  return false;
}
