// "CheckWithListen": one question per label "Question_<i>" of "mcQuestions"; the child can hear
// each option of "mcOptions" through its audio button before choosing, and after a wrong answer
// the right one is shown.
#pragma once

#include <string>

#include "PartPlayer.h"

class cMovieClip;

class FindListenPlayer : public PartPlayer {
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
  // GoQuestion: both clips at the question's label, its options ready.
  void fGoQuestion();
  // Plays the question animation to its end: from its label "Repeat" when vFromRepeat and it has
  // one, else from frame 1.
  void fPlayQuestionClip(bool vFromRepeat, const std::string& vSignal);
  // The end of Correct, and of ShowAnswer after Wrong: the next question or the next part.
  void fAnswered();
};
