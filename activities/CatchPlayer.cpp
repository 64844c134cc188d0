// The catch game's parts: the question list from the prompts, the options' start positions and
// their movement on a 50 ms tick, the click that catches one, and the feedback with its answers.
#include "CatchPlayer.h"

#include <cmath>

#include "Error.h"
#include "Scene.h"
#include "cArray.h"
#include "cDisplayObject.h"
#include "cOvan_Main.h"
#include "cString.h"

namespace {

using M = cOvan_Main;

const std::string FallingSound = "FX_Falling.mp3";

// Rounds down to a whole number: a random value of 0.57 with range 10 gives 5.
int draw(double vRange) {
  return static_cast<int>(std::floor(cSys::fRandom() * vRange));
}

bool overlaps(const Rect& a, const Rect& b) {
  // Boxes that only touch do not overlap: one from 0 to 10 and one starting at 10 are apart.
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace

bool CatchPlayer::fFree() const {
  return mActivity.fPartType() == M::Type_CatchFree;
}

// The record holds just the suffix and the speeds. The position is kept by the button itself,
// which is looked up at each use.
Handle CatchPlayer::fOption(const OptionRecord& vOption) const {
  return mActivity.fPartClip().fGetChild("pbOption_" + vOption.vSuffix);
}

Rect CatchPlayer::fDropArea() const {
  const ElementPtr area = mActivity.fPartClip().fGetChild("mcDropArea").element();
  return {area->x(), area->y(), area->width(), area->height()};
}

// Suffixes tie the clips together: question "3" is caught as pbOption_3 and answered by
// mcAnswer_3. Options get only their suffix here; fAsk gives them position and speed before each
// asking. An empty question list throws before anything is shuffled or asked.
bool CatchPlayer::fSetUp() {
  mQuestionN = 0;
  mTryN = 0;
  mScore = 0;
  mQuestionList.clear();
  mOptionList.clear();
  mActivity.fCurrentPart().vScore = 0;
  mActivity.fCurrentPart().vStars = 0;
  for (const auto& clip : mActivity.fPartChildren("mcQuestion")) {
    Scene::fStopAtFirstFrame(clip);
    Scene::fShow(clip, false);
    mQuestionList.push_back(Scene::fSuffix(clip));
  }
  Scene::fRest(mActivity.fPartChildren("mcAnswer"));
  Scene::fRest(mActivity.fPartChildren("mcTryAgain"));
  for (const auto& option : mActivity.fPartChildren("pbOption")) {
    Scene::fShow(option, false);
    mOptionList.push_back({Scene::fSuffix(option)});
  }
  mActivity.fResetScoreboard();
  if (mQuestionList.empty())
    throw Error("cHintCatch.GoPart " + mPart.element()->name() + " has no mcQuestion_ child");
  cArray::fRandomize(mQuestionList);
  cSys::fDispatch(&mActivity, M::Signal_Done);
  return true;
}

void CatchPlayer::fStartPosition(OptionRecord& vOption) {
  const Rect area = fDropArea();
  const double w = area.width, h = area.height;
  auto* button = fOption(vOption).as<cDisplayObject>();
  if (!button) throw Error("cHintCatch pbOption_" + vOption.vSuffix + " has no wrapper");
  if (!fFree()) {
    // Falling options start at y -100, at a random x across the width of the drop area, and move 2
    // to 11 units a tick.
    button->pPos({draw(w) + area.x, -100});
    vOption.vSpeed = draw(10) + 2;
    return;
  }
  const ElementPtr& element = button->pPeer();
  const Element* part = mPart.element().get();
  const Rect areaBox = mActivity.fPartClip().fGetChild("mcDropArea").element()->boundsIn(part);
  bool clear = false;
  for (int n = 0; n < MaxDraws && !clear; ++n) {
    // For w = 400 the x drawn runs from -150 to 549. Draws repeat until the option lies clear of
    // the drop area, but at most MaxDraws times, so an option too big to fit beside it cannot hang
    // the game.
    button->pPos(
        {static_cast<double>(draw(w + 300) - 150), static_cast<double>(draw(h + 300) - 150)});
    // Both boxes are measured in the part's coordinates, as they could not be compared otherwise.
    clear = !overlaps(element->boundsIn(part), areaBox);
  }
  if (!clear) {
    // Beside the area on the left, by as much as the option's box reaches right of its origin.
    const Rect box = element->boundsIn(part);
    // A box whose right edge is at 250 beside an area starting at 50 moves left by 201, which puts
    // that edge at 49, just clear.
    button->pX(button->pX() - (box.x + box.width - areaBox.x) - 1);
  }
  const double x = button->pX(), y = button->pY();
  // The sign turns each option inward. With w = 400, one at x -80 gets a speed of 4 to 13 to the
  // right, and one at 450 the same to the left; y works alike.
  vOption.vSpeedX = (draw(10) + 4) * (x <= w / 2 ? 1 : -1);
  vOption.vSpeedY = (draw(10) + 4) * (y <= h / 2 ? 1 : -1);
}

// Input stays closed and the options hidden while the prompt plays; its Done makes fDone release
// them. Since a second try comes through here too, the options then start from new places.
bool CatchPlayer::fAsk() {
  cSys::fEndTimer();
  mActivity.pEnabled(false);
  const std::string& q = mActivity.fQuestion();
  for (const auto& clip : mActivity.fPartChildren("mcQuestion")) {
    Scene::fStopAtFirstFrame(clip);
    Scene::fShow(clip, Scene::fSuffix(clip) == q);
  }
  const bool keepAnswers = mActivity.fPartType() == M::Type_Catch2;
  for (const auto& clip : mActivity.fPartChildren("mcAnswer")) {
    Scene::fStopAtFirstFrame(clip);
    bool done = false;
    // Only questions before the current one count as done: at mQuestionN 2 these are entries 0 and
    // 1. In Catch2 their answers stay on show; in the other types all answers are hidden.
    for (int i = 0; i < mQuestionN && i < static_cast<int>(mQuestionList.size()); ++i)
      done = done || mQuestionList[static_cast<std::size_t>(i)] == Scene::fSuffix(clip);
    Scene::fShow(clip, keepAnswers && done);
  }
  Scene::fRest(mActivity.fPartChildren("mcTryAgain"));
  for (auto& option : mOptionList) fStartPosition(option);
  fPrompt(M::Signal_Done);
  return true;
}

void CatchPlayer::fPrompt(const std::string& vSignal) {
  const std::string& q = mActivity.fQuestion();
  Handle prompt = mActivity.fPartClip().fGetChild("mcQuestion_" + q);
  Scene::fShow(prompt, true);
  // The signal keeps the two uses apart. Done starts the movement in fDone, while a repeat passes
  // Repeat_Timer, since Done would start the falling sound a second time.
  mActivity.fPlay(prompt, vSignal);
  fVoice("Question_" + q);
}

void CatchPlayer::fVoice(const std::string& vWhat) {
  const std::string voice = mActivity.fSoundPrefix() + vWhat + ".mp3";
  if (cSys::fGetSymbol(voice)) cSys::fStartSound(&mActivity, "", voice);
}

void CatchPlayer::fFall() {
  const Rect area = fDropArea();
  const double w = area.width, h = area.height;
  for (auto& option : mOptionList) {
    auto* button = fOption(option).as<cDisplayObject>();
    if (!button) continue;
    if (!fFree()) {
      button->pY(button->pY() + option.vSpeed);
      // With the area's lower edge at 400, an option at 395 with speed 7 reaches 402 and starts
      // again from the top with a new x and speed, so the supply never runs out.
      if (button->pY() >= area.y + h) fStartPosition(option);
      continue;
    }
    const double x = button->pX() + option.vSpeedX, y = button->pY() + option.vSpeedY;
    button->pPos({x, y});
    // An option counts as gone only past an edge it is heading away from: one that starts
    // beyond the edge is on its way in, and the child has not seen it yet.
    const bool gone = (x <= -100 && option.vSpeedX < 0) || (x >= w + 100 && option.vSpeedX > 0) ||
                      (y <= -100 && option.vSpeedY < 0) || (y >= h + 100 && option.vSpeedY > 0);
    if (gone) fStartPosition(option);
  }
}

bool CatchPlayer::fSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  (void)vTarget, (void)vData;
  if (vSignal == M::Signal_Repeat_Question) {
    // The prompt again while the options move on, with its voice.
    fPrompt(M::Signal_Repeat_Timer);
    return true;
  }
  if (vSignal != Signal_Option_Falling) return false;
  // The timer is ended and started again at each tick. Returning before the restart is therefore
  // enough to stop the movement once the state is no longer PlayQuestion.
  cSys::fEndTimer(&mActivity, Signal_Option_Falling);
  // A tick that was already due when the options stopped moves nothing.
  if (mState != M::State_PlayQuestion) return true;
  fFall();
  cSys::fStartTimer(&mActivity, Signal_Option_Falling, TickMs);
  return true;
}

bool CatchPlayer::fClick(const Handle& vTarget) {
  // The click may come from inside the button's artwork: the option is the nearest ancestor.
  for (Element* e = vTarget ? vTarget.element().get() : nullptr; e && e != mPart.element().get();
       e = e->parent()) {
    // Only a direct child of the part counts as an option, so artwork inside it with a like name
    // is passed over and the walk goes on upward.
    if (cString::fPrefix(e->name()) != "pbOption" || e->parent() != mPart.element().get()) continue;
    // A click on an option outside PlayQuestion is used up without effect, so one asking gets no
    // second choice while the first is judged.
    if (mState != M::State_PlayQuestion) return true;
    mChoice = cString::fSuffix(e->name());
    mActivity.pState(M::State_Evaluate);
    return true;
  }
  return false;
}

PartPlayer::Judgement CatchPlayer::fJudge() {
  const std::string& q = mActivity.fQuestion();
  // Leaves only the caught option visible. If it is wrong, it stays to be seen during the
  // feedback; if right, its place is taken by the answer clip.
  for (const auto& option : mOptionList) Scene::fShow(fOption(option), option.vSuffix == mChoice);
  if (mChoice != q) return Judgement::Wrong;
  mActivity.fShowPartChild("pbOption_" + mChoice, false);
  Scene::fShow(mActivity.fPartClip().fGetChild("mcAnswer_" + q), true);
  return Judgement::Right;
}

bool CatchPlayer::fFeedback(const std::string& vState) {
  if (vState == M::State_TryAgain) {
    // Keyed by the option caught, not the question, so each wrong option can have its own clip and
    // voice.
    Handle clip = mActivity.fPartClip().fGetChild("mcTryAgain_" + mChoice);
    Scene::fShow(clip, true);
    mActivity.fPlay(clip);
    fVoice("TryAgain_" + mChoice);
  } else {
    cSys::fStartSound(&mActivity, M::Signal_Done,
                      vState == M::State_Correct ? "FB_Correct.mp3" : "FB_Wrong.mp3");
  }
  return true;
}

// ShowAnswer follows both Correct and Wrong. After a right catch the answer is already visible and
// is now played; after a miss it appears here for the first time.
bool CatchPlayer::fEnter(const std::string& vState) {
  if (vState != M::State_ShowAnswer) return false;
  fHideOptions();
  Handle answer = mActivity.fPartClip().fGetChild("mcAnswer_" + mActivity.fQuestion());
  Scene::fShow(answer, true);
  mActivity.fPlay(answer);
  return true;
}

void CatchPlayer::fHideOptions() {
  for (const auto& option : mOptionList) Scene::fShow(fOption(option), false);
}

bool CatchPlayer::fDone() {
  if (mState == M::State_StartPart) {
    mActivity.fShowPartChild("mcStart", false);
    mActivity.pState(M::State_PlayQuestion);
  } else if (mState == M::State_PlayQuestion) {
    Scene::fStopAtFirstFrame(mActivity.fPartChild("mcQuestion_" + mActivity.fQuestion()));
    for (const auto& option : mOptionList) Scene::fShow(fOption(option), true);
    mActivity.fStartRepeat();
    // Ending the tick first keeps a single timer running. Two would move the options twice as
    // often.
    cSys::fEndTimer(&mActivity, Signal_Option_Falling);
    cSys::fStartTimer(&mActivity, Signal_Option_Falling, TickMs);
    if (cSys::fGetSymbol(FallingSound))
      cSys::fStartSound(nullptr, "", FallingSound, cSys::Repeat_Forever);
    mActivity.pEnabled(true);
  } else if (mState == M::State_Correct || mState == M::State_Wrong) {
    mActivity.pState(M::State_ShowAnswer);
  } else if (mState == M::State_TryAgain) {
    // The options are hidden before PlayQuestion places them again, so the child does not see them
    // jump. mTryN is left alone, unlike at the next question, where it returns to 0.
    fHideOptions();
    mActivity.pState(M::State_PlayQuestion);
  } else if (mState == M::State_ShowAnswer) {
    // With 5 questions, mQuestionN 4 is the last, and the part ends after its answer.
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
