// The matching game's drag part: places "mcDrop_<k>" transparent until item k lies on them.
#include "MatchingDragPlayer.h"

#include "DragAndDrop.h"
#include "Scene.h"
#include "cOvan_Main.h"
#include "cString.h"

namespace {

using M = cOvan_Main;

bool transparent(const Handle& vPlace) {
  return vPlace.element()->alpha() <= 0;
}

}  // namespace

bool MatchingDragPlayer::fSetUp() {
  if (!mSetUp.insert(mPartN).second) {
    mActivity.pState(M::State_Idle);
    return true;
  }
  mDrag = {};
  Scene::fShowAll(mActivity.fPartChildren("hsOption"), true);
  Scene::fShowAll(mActivity.fPartChildren("mcDrag"), false);
  for (const auto& place : mActivity.fPartChildren("mcDrop")) place.element()->setAlpha(0);
  cSys::fDispatch(&mActivity, M::Signal_Done);
  return true;
}

bool MatchingDragPlayer::fEnter(const std::string& vState) {
  if (vState != M::State_StartPart) return false;
  // The instructions in place of a start message; the engine goes on to Idle at their end.
  mActivity.pEnabled(false);
  cSys::fStartSound(&mActivity, M::Signal_Done,
                    "Drag_" + std::to_string(mPartN) + "_Instructions.mp3");
  return true;
}

bool MatchingDragPlayer::fClick(const Handle& vTarget) {
  // A hot spot clicks at its press; the press has picked the item up already.
  return vTarget && cString::fPrefix(vTarget.element()->name()) == "hsOption";
}

bool MatchingDragPlayer::fSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  (void)vData;
  if (vSignal == M::Signal_MouseDown) {
    Handle pressed(vTarget);
    if (!pressed || cString::fPrefix(pressed.element()->name()) != "hsOption") return false;
    fPickUp(pressed);
  } else if (vSignal == M::Signal_Drag && mDrag) {
    DragAndDrop::fFollow();
  } else if (vSignal == M::Signal_Drop && mDrag) {
    fDrop();
  } else {
    return false;
  }
  return true;
}

void MatchingDragPlayer::fPickUp(const Handle& vHotSpot) {
  mDrag = {};
  const std::string k = Scene::fSuffix(vHotSpot);
  Scene::fShow(vHotSpot, false);
  mDrag = mActivity.fPartClip().fGetChild("mcDrag_" + k);
  DragAndDrop::fPickUp(&mActivity, mDrag, true);
  // The item's word replaces whatever was being said.
  cSys::fEndSound();
  cSys::fStartSound(&mActivity, "", "Drag_" + std::to_string(mPartN) + "_Audio_" + k + ".mp3");
}

void MatchingDragPlayer::fDrop() {
  DragAndDrop::fDrop(mDrag);
  const std::string k = Scene::fSuffix(mDrag);
  // Only the item's own place takes it, and only while it is still open.
  std::vector<Handle> open;
  for (const auto& place : mActivity.fPartChildren("mcDrop_"))
    if (Scene::fSuffix(place) == k && transparent(place)) open.push_back(place);
  Handle hit = DragAndDrop::fTargetUnderPointer(open);
  if (!hit) {
    DragAndDrop::fReturnHome(mDrag, mActivity.fPartChild("hsOption_" + k));
    mDrag = {};
    mActivity.pState(M::State_Idle);
    return;
  }
  hit.element()->setAlpha(1);
  mDrag = {};
  for (const auto& place : mActivity.fPartChildren("mcDrop_"))
    if (transparent(place)) return;
  mActivity.fNextPart();
}
