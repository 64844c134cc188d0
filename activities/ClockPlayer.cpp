// The clock game: the digit slots and their highlights, the number pad with the keys a time may
// take next, the spoken time of a Learn page and the asked times of a Check page.
#include "ClockPlayer.h"

#include <algorithm>

#include "Error.h"
#include "Scene.h"
#include "cArray.h"
#include "cHintFind_Time.h"
#include "cMovieClip.h"
#include "cString.h"

namespace {

// The most questions a Check page asks.
constexpr std::size_t TimeQuestions = 5;

// The tests from here to tensOfMinutes are handed to fEnableKeys, which calls the one it gets with
// every digit from 0 to 9.
bool anyKey(int) {
  return true;
}
// The tens digit of the hour can only be 0 or 1, since the hours end at 12.
bool firstKey(int d) {
  return d <= 1;
}
// After a 0 the hour runs from 01 to 09; without this test 00 could be typed.
bool afterZero(int d) {
  return d >= 1;
}
// After a 1 the hour can only be 10, 11 or 12.
bool afterOne(int d) {
  return d <= 2;
}
bool tensOfMinutes(int d) {
  return d <= 5;
}

// Tests the form alone: "0730" passes, while "730" or "7h30" does not.
bool isTime(const std::string& vText) {
  return vText.size() == 4 &&
         std::all_of(vText.begin(), vText.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool ClockPlayer::fLearning() const {
  return mActivity.fPartType() == cOvan_Main::Type_Learn;
}

// Slots are numbered 0 to 3 in the order hhmm. A child of another kind ends in the throw, so
// callers use the reference without a null test.
cMovieClip& ClockPlayer::fSlot(int vSlot) const {
  const std::string name = "mcTime_" + std::to_string(vSlot);
  auto* slot = mActivity.fPartClip().fGetChild(name).as<cMovieClip>();
  if (!slot)
    throw Error("cHintFind_Time." + mState + " " + name + " of " + mPart.element()->name() +
                " is not a timeline clip");
  return *slot;
}

// Leaves mStep alone. Callers set it to 0 as well, because the highlight in slot 0 and the slot
// that takes the next digit must agree.
void ClockPlayer::fClearClock() const {
  for (int i = 0; i < 4; ++i) {
    cMovieClip& slot = fSlot(i);
    slot.fStop("Blank");
    Scene::fShow(slot.fGetChild("mcHighlight"), i == 0);
  }
}

// Takes a plain function pointer, so a lambda passed here must capture nothing.
void ClockPlayer::fEnableKeys(bool (*vAllowed)(int)) const {
  for (int d = 0; d <= 9; ++d)
    Scene::fEnable(mActivity.fPartClip().fGetChild("pbOption_" + std::to_string(d)), vAllowed(d));
}

// The slots themselves hold the entry; no second copy of the typed digits is kept. A slot at
// "Blank" adds nothing, so "Time_0", "Time_7", "Blank", "Blank" read as "07". The text has four
// digits only once all the slots are filled.
std::string ClockPlayer::fTimeEntered() const {
  std::string time;
  for (int i = 0; i < 4; ++i) {
    const auto label = fSlot(i).pCurrentLabel();
    if (label && cString::fPrefix(*label) == "Time") time += cString::fSuffix(*label);
  }
  return time;
}

bool ClockPlayer::fSetUp() {
  mStep = 0;
  fClearClock();
  if (fLearning()) {
    fEnableKeys(firstKey);
    // A Learn page has no questions to collect, so its set-up ends here with the first key still
    // to be typed.
    cSys::fDispatch(&mActivity, cOvan_Main::Signal_Done);
    return true;
  }
  fEnableKeys(anyKey);
  mQuestionList.clear();
  for (const auto& clip : mActivity.fPartChildren("mcQuestion")) {
    Scene::fShow(clip, false);
    // The slots are filled from the question's four digits: anything else cannot be shown.
    const std::string time = Scene::fSuffix(clip);
    if (!isTime(time))
      throw Error("cHintFind_Time.GoPart " + clip.element()->name() + " of " +
                  mPart.element()->name() + ": the time asked is not four digits hhmm");
    mQuestionList.push_back(time);
  }
  if (mQuestionList.empty())
    throw Error("cHintFind_Time.GoPart " + mPart.element()->name() +
                " has no time to ask (no mcQuestion_<hhmm> child)");
  // The shuffle comes before the cut, so that a part with eight times asks a random five of them
  // and not the same first five on each run. A part with three asks all three.
  cArray::fRandomize(mQuestionList);
  if (mQuestionList.size() > TimeQuestions) mQuestionList.resize(TimeQuestions);
  mActivity.fResetScoreboard();
  mQuestionN = 0;
  mTryN = 0;
  mScore = 0;
  cSys::fDispatch(&mActivity, cOvan_Main::Signal_Done);
  return true;
}

// vSignal tells the two uses apart: fAsk passes Signal_Done for the first asking, and fSignal
// passes Signal_Repeat_Timer for a repeat.
void ClockPlayer::fPlayHidden(const std::string& vSignal) {
  // The question clip speaks the time; it stays hidden, so that the clock shows no answer.
  mActivity.fPlay(mActivity.fPartClip().fGetChild("mcQuestion_" + mActivity.fQuestion()), vSignal);
  fSayQuestion();
}

bool ClockPlayer::fAsk() {
  if (fLearning()) return false;
  cSys::fEndTimer();
  mActivity.pEnabled(true);
  fEnableKeys(anyKey);
  fPlayHidden(cOvan_Main::Signal_Done);
  return true;
}

bool ClockPlayer::fSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  (void)vTarget, (void)vData;
  if (vSignal != cOvan_Main::Signal_Repeat_Question || fLearning()) return false;
  fPlayHidden(cOvan_Main::Signal_Repeat_Timer);
  return true;
}

bool ClockPlayer::fClick(const Handle& vTarget) {
  if (!vTarget || cString::fPrefix(vTarget.element()->name()) != "pbOption") return false;
  fEnterDigit(vTarget);
  return true;
}

// Puts one digit into slot mStep and moves on. For 07:30 the keys 0, 7 and 3 each advance mStep,
// and the final 0 at step 3 hands the whole time over to be spoken or judged.
void ClockPlayer::fEnterDigit(const Handle& vKey) {
  const std::string digit = Scene::fSuffix(vKey);
  // The digit becomes part of a frame label and is used in arithmetic below, so a key with any
  // other suffix is refused before a slot changes.
  if (digit.size() != 1 || digit[0] < '0' || digit[0] > '9')
    throw Error("cHintFind_Time.Click " + vKey.element()->name() + ": a key types one digit");
  // On a Check page, typing cuts off the spoken question and its timer, which starts again below
  // while slots remain to be filled.
  if (!fLearning()) {
    cSys::fEndPlayer();
    cSys::fEndTimer();
  }
  cMovieClip& slot = fSlot(mStep);
  slot.fStop("Time_" + digit);
  Scene::fShow(slot.fGetChild("mcHighlight"), false);
  // All keys go off with the fourth digit, so that a fifth cannot overwrite slot 3 while the time
  // is spoken or judged. mStep stays at 3 until fDone or fSetUp sets it back to 0.
  if (mStep == 3) {
    fEnableKeys([](int) { return false; });
    mActivity.pState(fLearning() ? cHintFind_Time::State_PlayTime : cOvan_Main::State_Evaluate);
    return;
  }
  ++mStep;
  Scene::fShow(fSlot(mStep).fGetChild("mcHighlight"), true);
  if (!fLearning()) {
    // Returns before the key limits below: a Check page keeps all ten keys enabled, so a wrong
    // digit can be typed there.
    mActivity.fStartRepeat();
    return;
  }
  // The time entered stays between 01:00 and 12:59.
  const int d = digit[0] - '0';
  // mStep has already moved on, so 1 means that the tens digit of the hour was just typed. After 1
  // the keys 0 to 2 are open, then 0 to 5 for the tens of minutes, then all ten.
  if (mStep == 1)
    fEnableKeys(d == 0 ? afterZero : afterOne);
  else if (mStep == 2)
    fEnableKeys(tensOfMinutes);
  else
    fEnableKeys(anyKey);
}

// Both sides are text of the form hhmm, so a leading zero counts.
PartPlayer::Judgement ClockPlayer::fJudge() {
  return fTimeEntered() == mActivity.fQuestion() ? Judgement::Right : Judgement::Wrong;
}

bool ClockPlayer::fFeedback(const std::string& vState) {
  if (fLearning()) return false;
  cSys::fStartSound(&mActivity, cOvan_Main::Signal_Done, "FB_" + vState + ".mp3");
  return true;
}

bool ClockPlayer::fEnter(const std::string& vState) {
  if (vState == cHintFind_Time::State_PlayTime) {
    mActivity.pEnabled(false);
    const std::string time = fTimeEntered();
    // The split relies on four digits, which holds because fEnterDigit enters this state only
    // after filling slot 3. "0700" plays Hour_07_0.mp3 alone; "0730" plays Hour_07.mp3 and then
    // Minute_30.mp3.
    const std::string hh = time.substr(0, 2), mm = time.substr(2);
    if (mm == "00")
      cSys::fStartSound(&mActivity, cOvan_Main::Signal_Done, "Hour_" + hh + "_0.mp3");
    else
      cSys::fStartSound(&mActivity, cOvan_Main::Signal_Done,
                        std::vector<std::string>{"Hour_" + hh + ".mp3", "Minute_" + mm + ".mp3"});
  } else if (vState == cOvan_Main::State_ShowAnswer && !fLearning()) {
    // Overwrites the child's digits with the right ones and lights all four slots; fClearClock
    // undoes both before the next question.
    const std::string& q = mActivity.fQuestion();
    for (int i = 0; i < 4; ++i) {
      cMovieClip& slot = fSlot(i);
      slot.fStop("Time_" + q.substr(static_cast<std::size_t>(i), 1));
      Scene::fShow(slot.fGetChild("mcHighlight"), true);
    }
    fPlayHidden(cOvan_Main::Signal_Done);
  } else {
    return false;
  }
  return true;
}

// Chooses the state that follows the one just ended. Wrong leads through ShowAnswer, while Correct
// goes straight on, and both end in the next question or the next part.
bool ClockPlayer::fDone() {
  if (mState == cHintFind_Time::State_PlayTime) {
    mStep = 0;
    fClearClock();
    fEnableKeys(firstKey);
    mActivity.pState(cOvan_Main::State_Idle);
    return true;
  }
  if (fLearning()) return false;
  if (mState == cOvan_Main::State_StartPart) {
    // The introduction stays shown at its last frame while the times are asked.
    mActivity.pState(cOvan_Main::State_PlayQuestion);
  } else if (mState == cOvan_Main::State_TryAgain) {
    // A retry starts from an empty clock but keeps mQuestionN and mTryN, so the same time is asked
    // again.
    fClearClock();
    mStep = 0;
    mActivity.pState(cOvan_Main::State_PlayQuestion);
  } else if (mState == cOvan_Main::State_Wrong) {
    mActivity.pState(cOvan_Main::State_ShowAnswer);
  } else if (mState == cOvan_Main::State_Correct || mState == cOvan_Main::State_ShowAnswer) {
    // With five questions, indexes 0 to 3 lead to another one and index 4 ends the part.
    if (mQuestionN < static_cast<int>(mQuestionList.size()) - 1) {
      fClearClock();
      ++mQuestionN;
      mTryN = 0;
      mStep = 0;
      mActivity.pState(cOvan_Main::State_PlayQuestion);
    } else {
      mActivity.fNextPart();
    }
  } else {
    return false;
  }
  return true;
}
