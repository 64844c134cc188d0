// The match game's drag types "Drag" to "Drag5": items dragged from their hot spots onto drop
// targets, the questions of each type, the judging of a drop, the feedback and the answer shown
// after two wrong tries. The match activity and the find-and-match activity share it.
#pragma once

#include <string>

#include "PartPlayer.h"

class MatchDragPlayer : public PartPlayer {
 public:
  using PartPlayer::PartPlayer;

  bool fSetUp() override;
  bool fAsk() override;
  bool fEnter(const std::string& vState) override;
  Judgement fJudge() override;
  bool fFeedback(const std::string& vState) override;
  bool fDone() override;
  bool fClick(const Handle& vTarget) override;
  bool fSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override;

 private:
  const std::string& fType() const;
  // Drag3 and Drag4: one question per labelled frame, its one target "mcDrop".
  bool fOneTarget() const;
  void fGoQuestion();
  void fPickUp(const Handle& vHotSpot);
  void fDrop();
  // The right item of the current Drag3 or Drag4 question: the key of the first "mcCorrect_"
  // child of "mcDrop".
  Handle fNamedAnswer() const;
  void fCorrectOrWrong(const std::string& vState);
  void fTryAgain();
  // After Correct (vRight) or Wrong: the answer shown, then the next question or the next part.
  void fAnswered(bool vRight);
  void fShowAnswer();
  void fHideFeedback();
  Handle fHotSpot(const std::string& vKey) const;

  // The drag image being dragged or judged.
  Handle mDrag;
};
