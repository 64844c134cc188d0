// "CheckWithProgress": one question per label "Question_<i>" of "mcQuestions", answered with push
// buttons; each right answer moves a figure one step along "mcProgress", whose steps also limit
// the number of questions.
#pragma once

#include <string>

#include "FindCheckPlayer.h"

class cMovieClip;

class FindProgressPlayer : public FindCheckPlayer {
 public:
  using FindCheckPlayer::FindCheckPlayer;

  bool fSetUp() override;
  bool fAsk() override;
  Judgement fJudge() override;
  bool fFeedback(const std::string& vState) override;
  bool fDone() override;
  bool fClick(const Handle& vTarget) override;
  bool fSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override;

 private:
  cMovieClip& fClip(const std::string& vName) const;
  // How many labels vHead + "0", vHead + "1" ... vClip has, counting up to the first missing.
  static int fCountLabels(const cMovieClip& vClip, const std::string& vHead);
  // The progress clip's own run of the feedback vState at the step made, when it has one.
  void fRunProgress(const std::string& vState);
};
