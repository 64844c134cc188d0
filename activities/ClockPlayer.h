// The clock parts of the time game: four digit slots filled from a number pad. A "Learn" page
// speaks the time entered; a "Check" page asks for the time of each "mcQuestion_<hhmm>".
#pragma once

#include <string>

#include "PartPlayer.h"

class cMovieClip;

class ClockPlayer : public PartPlayer {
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

  int pStep() const { return mStep; }

 private:
  bool fLearning() const;
  cMovieClip& fSlot(int vSlot) const;
  // Every slot at "Blank", the highlight in slot 0 only.
  void fClearClock() const;
  // The keys 0 to 9 whose digit vAllowed takes are enabled, the others disabled.
  void fEnableKeys(bool (*vAllowed)(int)) const;
  // The digits the slots show, read from the suffixes of their labels.
  std::string fTimeEntered() const;
  void fEnterDigit(const Handle& vKey);
  void fPlayHidden(const std::string& vSignal);

  int mStep = 0;
};
