// The memory game's part type "Memory": cards face down, turned two at a time about their
// vertical axis, a picture and its word making a pair, against a three-minute clock.
#pragma once

#include <string>
#include <vector>

#include "PartPlayer.h"

class MemoryPlayer : public PartPlayer {
 public:
  static inline const std::string State_TimesUp = "TimesUp";
  static inline const std::string Signal_Timer = "Signal_Timer";
  static inline const std::string Signal_Flip_0 = "Flip_0";
  static inline const std::string Signal_Flip_1 = "Flip_1";
  static inline const std::string Signal_Flipback_0 = "Flipback_0";
  static inline const std::string Signal_Flipback_1 = "Flipback_1";
  static constexpr int ClockSeconds = 180;
  static constexpr double TurnMs = 100;

  using PartPlayer::PartPlayer;

  bool fSetUp() override;
  Judgement fJudge() override;
  std::size_t fQuestionCount() const override { return mOptionList.size() / 2; }
  bool fFeedback(const std::string& vState) override;
  bool fEnter(const std::string& vState) override;
  bool fDone() override;
  bool fClick(const Handle& vTarget) override;
  bool fSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override;

  int pTimeLeft() const { return mTimeLeft; }
  const std::vector<Handle>& pOptionList() const { return mOptionList; }

 private:
  // The clock shows vTime seconds as m:ss.
  void fUpdateTimer(int vTime);
  void fStartClock();
  // One second less for the pair just judged; then the clock runs on, or the time is up.
  void fChargeAndGoOn();
  void fTurn(const Handle& vElement, double vFrom, double vTo, const std::string& vSignal);
  Handle fBack(std::size_t vCard) const;
  // The card position of vFace in mOptionList.
  std::size_t fCardOf(const Handle& vFace) const;

  std::vector<Handle> mOptionList;
  Handle mSelect_1;
  Handle mSelect_2;
  Handle mFlip_0;
  Handle mFlip_1;
  Handle mTimer;
  int mTimeLeft = 0;
  // The face of the card that is opening.
  Handle xOpening;
};
