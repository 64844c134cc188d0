// The typed-input "Check" parts: a prompt per question, the answer typed on the part's keypad
// ("pbInput_<key>"), shown in "tfInput" and confirmed with Enter; two tries per question.
#pragma once

#include <string>

#include "PartPlayer.h"

class KeypadPlayer : public PartPlayer {
 public:
  using PartPlayer::PartPlayer;

  bool fSetUp() override;
  bool fAsk() override;
  Judgement fJudge() override;
  bool fFeedback(const std::string& vState) override;
  bool fDone() override;
  bool fClick(const Handle& vTarget) override;
  bool fSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override;

 private:
  void fShowTyped() const;
  void fClearTyped();
};
