// The catch game's part types "Catch", "Catch2" and "CatchFree": the options move through the part
// as buttons, falling from above or flying across the drop area, and the child clicks the one the
// prompt named.
#pragma once

#include <string>
#include <vector>

#include "Geometry.h"
#include "PartPlayer.h"

class CatchPlayer : public PartPlayer {
 public:
  static inline const std::string Signal_Option_Falling = "Option_Falling";
  static constexpr double TickMs = 50;
  // A start position clear of the drop area is drawn at most this often; then the option is
  // put beside the area, so that an option larger than the space around it still starts.
  static constexpr int MaxDraws = 64;

  // One moving option: its key and its movement in pixels per tick.
  struct OptionRecord {
    std::string vSuffix;
    int vSpeed = 0;
    int vSpeedX = 0;
    int vSpeedY = 0;
  };

  using PartPlayer::PartPlayer;

  bool fSetUp() override;
  bool fAsk() override;
  Judgement fJudge() override;
  bool fFeedback(const std::string& vState) override;
  bool fEnter(const std::string& vState) override;
  bool fDone() override;
  bool fClick(const Handle& vTarget) override;
  bool fSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override;

  const std::vector<OptionRecord>& pOptionList() const { return mOptionList; }

 private:
  bool fFree() const;
  Handle fOption(const OptionRecord& vOption) const;
  Rect fDropArea() const;
  void fStartPosition(OptionRecord& vOption);
  // Moves every option one tick on.
  void fFall();
  void fHideOptions();
  // The prompt of the current question, answering vSignal, with its voice.
  void fPrompt(const std::string& vSignal);
  // Plays "<Type>_<n>_<vWhat>.mp3" beside a clip when the module holds it: the spoken prompt
  // and the spoken try-again.
  void fVoice(const std::string& vWhat);

  std::vector<OptionRecord> mOptionList;
};
