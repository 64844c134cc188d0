// "CheckWithSub3": every question is answered in two turns, first among the check boxes
// "cbOption_<x>", then among "cbOption2_<x>"; the right box of each turn stays ticked.
#pragma once

#include <string>

#include "PartPlayer.h"

class FindTwoTurnPlayer : public PartPlayer {
 public:
  using PartPlayer::PartPlayer;

  bool fSetUp() override;
  bool fAsk() override;
  Judgement fJudge() override;
  bool fFeedback(const std::string& vState) override;
  bool fDone() override;
  bool fClick(const Handle& vTarget) override;
  bool fSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override;
  std::size_t fQuestionCount() const override;

 private:
  // "" in the first turn, "2" in the second: what the turn's element names carry after their
  // kind ("cbOption2_<x>", "mcQuestion2_<q>").
  std::string fTurnMark() const;
  // The question clip of the current turn.
  Handle fQuestionClip() const;
  // Feedback hidden, every box of both turns shown.
  void fResetTurn();
};
