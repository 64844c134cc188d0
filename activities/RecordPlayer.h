// The listen-and-record part type "Record": a scene watched segment by segment, the child's own
// voice recorded after each line and heard back before going on.
#pragma once

#include <string>

#include "PartPlayer.h"
#include "cOvan_Main.h"

class RecordPlayer : public PartPlayer {
 public:
  static inline const std::string State_GoSegment = "GoSegment";
  static inline const std::string State_PlaySegment = "PlaySegment";
  static inline const std::string State_Record = "Record";
  static inline const std::string State_Playback = "Playback";
  static inline const std::string Signal_Ready_Record = "Ready_Record";
  static inline const std::string Message_NoMic =
      "Microphone not available. Recording features are disabled.";
  static constexpr double MaxRecordMs = 300000;

  // vMicOK: the activity's finding that a microphone is there; a recording that fails clears it.
  RecordPlayer(cOvan_Main& vActivity, bool& vMicOK);

  bool fSetUp() override;
  bool fEnter(const std::string& vState) override;
  bool fDone() override;
  bool fClick(const Handle& vTarget) override;
  bool fSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override;

  int pSegmentN() const { return mSegmentN; }
  // "<activity>_Record_<part>_<segment>.wav", the name the runtime records and plays it under.
  std::string fRecordingName() const;

 private:
  std::vector<cOvan_Main::SegmentRecord>& fSegments() const;
  cOvan_Main::SegmentRecord& fSegment() const;
  bool fLastSegment() const;
  Handle fControl() const;
  Handle fButton(const std::string& vName) const;
  // The control bar as a state's entry leaves it: enabled or not, no button blinking.
  void fSetBar(bool vReplay, bool vRecord, bool vStop, bool vPlayback, bool vNext) const;
  void fBlink(const std::string& vName, bool vShown) const;
  // The control bar once a segment, a recording or a playback has ended.
  void fSetBarAfter(const std::string& vState) const;
  void fPlayStretch(const std::string& vFrom, const std::string& vTo);

  bool& mMicOK;
  int mSegmentN = 0;
  Handle xAnimation;
};
