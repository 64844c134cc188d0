// The find game's four basic question types, "Check", "Check2", "Check3" and "CheckWithCombo":
// the question list of a part, the judging of each type, the feedback on the options, answer
// markers and the option reset. The find activity and the find-and-match activity share it.
#pragma once

#include <string>

#include "PartPlayer.h"

class FindCheckPlayer : public PartPlayer {
 public:
  using PartPlayer::PartPlayer;

  bool fSetUp() override;
  bool fAsk() override;
  Judgement fJudge() override;
  bool fFeedback(const std::string& vState) override;
  bool fDone() override;
  bool fClick(const Handle& vTarget) override;

 protected:
  // The basic type the part plays as: its own, or "Check" for the types with sub-scenes, whose
  // questions run as Check questions do.
  virtual const std::string& fType() const;
  void fCorrectOrWrong(const std::string& vState);
  void fTryAgain();
  // Hides every question and feedback clip of the part.
  void fHideFeedback();
  // Shows each option again, unless the marker of its answer is shown; unselects them.
  void fResetOptions();

 private:
  // The end of Correct or Wrong: the answer marker, then the next question or the next part.
  void fAnswered();
  // The right option of question vQuestion in Check2 and Check3, from the answer key.
  std::string fKeyedAnswer(const std::string& vQuestion) const;
};
