// "YesNo" and "YesNo2": yes-or-no questions, one per label "Question_<i>" of "mcQuestions", with
// one try each; the answer is always shown afterwards. In YesNo2 the options appear only once
// the question has been heard.
#pragma once

#include <string>

#include "PartPlayer.h"

class cMovieClip;

class TrueFalsePlayer : public PartPlayer {
 public:
  using PartPlayer::PartPlayer;

  bool fSetUp() override;
  bool fAsk() override;
  Judgement fJudge() override;
  bool fFeedback(const std::string& vState) override;
  bool fEnter(const std::string& vState) override;
  bool fDone() override;
  bool fClick(const Handle& vTarget) override;
  bool fSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override;

 private:
  cMovieClip& fClip(const std::string& vName) const;
  bool fOptionsLater() const;
  // GoQuestion: both clips at the question's label, its options ready.
  void fGoQuestion();
  // ShowAnswer: "mcCorrect" after a right answer, else "mcAnswer", the right one.
  void fShowAnswer();
};
