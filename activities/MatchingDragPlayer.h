// The matching game's "Drag" part: each item picked up is heard, dropped on its own place it
// reveals that place, dropped anywhere else it goes home without a word; the part ends when
// every place is revealed.
#pragma once

#include <set>
#include <string>

#include "PartPlayer.h"

class MatchingDragPlayer : public PartPlayer {
 public:
  using PartPlayer::PartPlayer;

  bool fSetUp() override;
  bool fEnter(const std::string& vState) override;
  bool fClick(const Handle& vTarget) override;
  bool fSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override;

  // Init and Repeat: every part is set up and introduced again at its next entry.
  void fForgetSetUps() { mSetUp.clear(); }

 private:
  void fPickUp(const Handle& vHotSpot);
  void fDrop();

  // The drag image being dragged.
  Handle mDrag;
  // The parts set up since Init or Repeat; a part entered again is shown as it was left.
  std::set<int> mSetUp;
};
