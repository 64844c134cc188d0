// "CheckNoLimit": the find without a score: one question per "mcCorrect_<q>", at most five, and
// as many tries as the child needs.
#pragma once

#include <string>

#include "PartPlayer.h"

class FindNoLimitPlayer : public PartPlayer {
 public:
  using PartPlayer::PartPlayer;

  bool fSetUp() override;
  Judgement fJudge() override;
  bool fFeedback(const std::string& vState) override;
  bool fDone() override;
  bool fClick(const Handle& vTarget) override;
  bool fSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override;

 private:
  // Every question and feedback clip hidden, every option unselected and shown.
  void fResetQuestion();
};
