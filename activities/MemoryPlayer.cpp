// The memory game: the cards laid out shuffled on their backs, the clock, a card turned open in
// two 100 ms halves, a pair judged, a wrong pair turned back, and the end when time is up.
#include "MemoryPlayer.h"

#include <cstdio>

#include "Error.h"
#include "Scene.h"
#include "cArray.h"
#include "cDisplayObject.h"
#include "cMovieClip.h"
#include "cOvan_Main.h"
#include "cString.h"
#include "cTransit.h"

namespace {

using M = cOvan_Main;

}  // namespace

Handle MemoryPlayer::fBack(std::size_t vCard) const {
  // Card i is two elements: the hot spot "hsOption_<i>" as its back and mOptionList[i] as its
  // face. The shuffle in fSetUp decides which face that is.
  return mActivity.fPartClip().fGetChild("hsOption_" + std::to_string(vCard));
}

std::size_t MemoryPlayer::fCardOf(const Handle& vFace) const {
  for (std::size_t i = 0; i < mOptionList.size(); ++i)
    if (mOptionList[i] == vFace) return i;
  throw Error("cMemory " + vFace.element()->name() + " is no card of " + mPart.element()->name());
}

void MemoryPlayer::fUpdateTimer(int vTime) {
  mTimeLeft = vTime;
  // 75 gives "1:15" and 5 gives "0:05"; a negative remainder is shown as 00.
  const int minutes = vTime / 60, seconds = vTime % 60;
  auto* clock = mTimer.as<cMovieClip>();
  if (!clock) throw Error("cMemory mcTimer of " + mPart.element()->name() + " is no timeline clip");
  clock->fStop(1);
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d", minutes, seconds < 0 ? 0 : seconds);
  clock->fGetChild("tfTime").element()->setText(text);
  Scene::fShow(mTimer, true);
}

void MemoryPlayer::fStartClock() {
  cSys::fStartTimer(&mActivity, Signal_Timer, 1000);
}

void MemoryPlayer::fTurn(const Handle& vElement, double vFrom, double vTo,
                         const std::string& vSignal) {
  auto* element = vElement.as<cDisplayObject>();
  if (!element) throw Error("cMemory " + vElement.element()->name() + " has no wrapper to turn");
  // The element is set to the starting angle at once, so it does not show at its old angle before
  // the transit takes its first step.
  element->pRotationY(vFrom);
  cSys::fStartTransit(&mActivity, vSignal, element, "pRotationY", cTransit::fLinear, vFrom, vTo,
                      TurnMs);
}

bool MemoryPlayer::fSetUp() {
  mScore = 0;
  mActivity.fCurrentPart().vScore = 0;
  mActivity.fCurrentPart().vStars = 0;
  mOptionList.clear();
  mFlip_0 = mFlip_1 = mSelect_1 = mSelect_2 = xOpening = nullptr;
  // Turns still under way from an earlier visit of the part would turn the new layout.
  cSys::fEndTransit(&mActivity, Signal_Flip_0);
  cSys::fEndTransit(&mActivity, Signal_Flip_1);
  cSys::fEndTransit(&mActivity, Signal_Flipback_0);
  cSys::fEndTransit(&mActivity, Signal_Flipback_1);
  mTimer = mActivity.fPartClip().fGetChild("mcTimer");
  // The clock reads 0:00 until the start message is over; fDone then sets the playing time.
  fUpdateTimer(0);
  for (const auto& prefix : {"mcPicture", "mcWord"}) {
    for (const auto& face : mActivity.fPartChildren(prefix)) {
      Scene::fShow(face, false);
      // A turn cut short may have left the face edge-on or part way round.
      if (auto* clip = face.as<cDisplayObject>()) clip->pRotationY(0);
      mOptionList.push_back(face);
    }
  }
  cArray::fRandomize(mOptionList);
  for (std::size_t i = 0; i < mOptionList.size(); ++i) {
    Handle back = fBack(i);
    auto* hotSpot = back.as<cDisplayObject>();
    auto* face = mOptionList[i].as<cDisplayObject>();
    // Every face needs a hot spot with its own number: twelve faces take "hsOption_0" to
    // "hsOption_11".
    if (!hotSpot || !face) throw Error("cMemory card " + std::to_string(i) + " has no wrapper");
    hotSpot->pRotationY(0);
    Scene::fShow(back, true);
    Scene::fEnable(back, true);
    // The face takes the place of its back, which is how the shuffled list becomes the layout on
    // screen.
    face->pPos(hotSpot->pPos());
  }
  mActivity.fResetScoreboard();
  cSys::fDispatch(&mActivity, M::Signal_Done);
  return true;
}

bool MemoryPlayer::fClick(const Handle& vTarget) {
  if (!vTarget || cString::fPrefix(vTarget.element()->name()) != "hsOption") return false;
  const std::string key = cString::fSuffix(vTarget.element()->name());
  // The list's size stands for no card, since valid numbers end one below it.
  std::size_t card = mOptionList.size();
  for (std::size_t i = 0; i < mOptionList.size(); ++i)
    if (key == std::to_string(i)) card = i;
  // A back without a face of its own, or a click while no card may open, turns nothing.
  if (card == mOptionList.size() || mState != M::State_Idle || xOpening) return true;
  // Without this the same card could be clicked again and be paired with itself.
  Scene::fEnable(vTarget, false);
  if (!mSelect_1) {
    mSelect_1 = mOptionList[card];
    mSelect_2 = nullptr;
  } else {
    mSelect_2 = mOptionList[card];
    // The clock stands still from the second card until the pair is dealt with; fChargeAndGoOn
    // starts it again.
    cSys::fEndTimer();
  }
  xOpening = mOptionList[card];
  mActivity.pEnabled(false);
  mFlip_0 = vTarget;
  // First half of the turn: the back goes from 0 to 90 degrees until it is edge-on. Signal_Flip_0
  // then swaps it for the face, which comes round from -90 to 0.
  fTurn(vTarget, 0, 90, Signal_Flip_0);
  return true;
}

bool MemoryPlayer::fSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  (void)vTarget, (void)vData;
  if (vSignal == M::Signal_MouseDown) return true;
  if (vSignal == Signal_Timer) {
    // The clock runs only while the child may open cards.
    if (mState != M::State_Idle) return true;
    cSys::fEndTimer();
    fUpdateTimer(mTimeLeft - 1);
    if (mTimeLeft <= 0) {
      mActivity.pEnabled(false);
      mActivity.pState(State_TimesUp);
    } else {
      fStartClock();
    }
  } else if (vSignal == Signal_Flip_0) {
    // fSetUp clears both handles, so a signal left from an earlier layout turns nothing.
    if (!xOpening || !mFlip_0) return true;
    Scene::fShow(mFlip_0, false);
    Scene::fShow(xOpening, true);
    fTurn(xOpening, -90, 0, Signal_Flip_1);
  } else if (vSignal == Signal_Flip_1) {
    // These are cleared before the state is tested, because fClick opens no card while xOpening is
    // set.
    mFlip_0 = nullptr;
    xOpening = nullptr;
    // The clock may have run out while the first card turned: the game is over then.
    if (mState != M::State_Idle) return true;
    // A second selection means that the pair is complete; after the first card the game waits for
    // another click.
    if (mSelect_2)
      mActivity.pState(M::State_Evaluate);
    else
      mActivity.pState(M::State_Idle);
  } else if (vSignal == Signal_Flipback_0) {
    if (mState != M::State_Wrong || !mFlip_0 || !mFlip_1) return true;
    // Both cards began turning together for the same time, so both are edge-on now and are swapped
    // on this one signal.
    for (const Handle& face : {mFlip_0, mFlip_1}) {
      Scene::fShow(face, false);
      Handle back = fBack(fCardOf(face));
      Scene::fShow(back, true);
      Scene::fEnable(back, true);
    }
    fTurn(fBack(fCardOf(mFlip_0)), 90, 0, Signal_Flipback_1);
    fTurn(fBack(fCardOf(mFlip_1)), 90, 0, "");
  } else if (vSignal == Signal_Flipback_1) {
    if (mState != M::State_Wrong) return true;
    mFlip_0 = mFlip_1 = nullptr;
    fChargeAndGoOn();
  } else {
    return false;
  }
  return true;
}

PartPlayer::Judgement MemoryPlayer::fJudge() {
  if (!mSelect_1 || !mSelect_2) return Judgement::Wrong;
  // Faces match by suffix, whatever their prefix: "mcPicture_cat" and "mcWord_cat" are a pair.
  return Scene::fSuffix(mSelect_1) == Scene::fSuffix(mSelect_2) ? Judgement::Right
                                                                : Judgement::Wrong;
}

bool MemoryPlayer::fFeedback(const std::string& vState) {
  if (vState == M::State_TryAgain) return false;
  cSys::fStartSound(&mActivity, M::Signal_Done,
                    vState == M::State_Correct ? "FB_Correct.mp3" : "FB_Wrong.mp3");
  return true;
}

bool MemoryPlayer::fEnter(const std::string& vState) {
  if (vState != State_TimesUp) return false;
  cSys::fEndTimer();
  mActivity.pEnabled(false);
  mActivity.fPlayMessage(State_TimesUp);
  return true;
}

void MemoryPlayer::fChargeAndGoOn() {
  // Each judged pair that does not end the game costs one second, in place of the one cut off when
  // the clock was stopped: 42 goes to 41 and play goes on, 1 goes to 0 and time is up.
  fUpdateTimer(mTimeLeft - 1);
  if (mTimeLeft <= 0) {
    mActivity.pEnabled(false);
    mActivity.pState(State_TimesUp);
  } else {
    fStartClock();
    mActivity.pState(M::State_Idle);
  }
}

bool MemoryPlayer::fDone() {
  if (mState == M::State_StartPart) {
    // Playing time begins only once the start message has ended. The false returned below leaves
    // the rest of this step to the caller.
    fUpdateTimer(ClockSeconds);
    fStartClock();
    return false;
  }
  if (mState == M::State_Evaluate) {
    mActivity.pState(mCorrect ? M::State_Correct : M::State_Wrong);
  } else if (mState == M::State_Correct) {
    mSelect_1 = mSelect_2 = nullptr;
    bool hidden = false;
    // Matched faces stay visible and wrong ones are hidden again, so one hidden face means that
    // pairs remain.
    for (const auto& face : mOptionList) hidden = hidden || !Scene::fVisible(face);
    if (hidden)
      fChargeAndGoOn();
    else
      mActivity.fNextPart();
  } else if (mState == M::State_Wrong) {
    // From here mFlip_0 and mFlip_1 hold faces, whereas fClick puts a back in mFlip_0. Moving them
    // out of the selections lets the next click count as a first card.
    mFlip_0 = mSelect_1;
    mFlip_1 = mSelect_2;
    mSelect_1 = mSelect_2 = nullptr;
    fTurn(mFlip_0, 0, -90, Signal_Flipback_0);
    fTurn(mFlip_1, 0, -90, "");
  } else if (mState == State_TimesUp) {
    mActivity.fNextPart();
  } else {
    return false;
  }
  return true;
}
