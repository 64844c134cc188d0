// Listen and record: the child watches a short scene line by line, records its own voice after
// each line and hears it back. Part type "Record"; unscored. The microphone is checked first.
#pragma once

#include <string>

#include "RecordPlayer.h"
#include "cOvan_Main.h"

class cPlayRecord : public cOvan_Main {
 public:
  static inline const std::string ClassName = "cPlayRecord";
  static inline const std::string& State_GoSegment = RecordPlayer::State_GoSegment;
  static inline const std::string& State_PlaySegment = RecordPlayer::State_PlaySegment;
  static inline const std::string& State_Record = RecordPlayer::State_Record;
  static inline const std::string& State_Playback = RecordPlayer::State_Playback;
  static inline const std::string Signal_Check_Mic = "Check_Mic";
  static inline const std::string& Signal_Ready_Record = RecordPlayer::Signal_Ready_Record;
  static inline const std::string Message_LocalStorage =
      "ERROR - Local storage required. Please restart this application and select 'Allow' when "
      "prompted.";
  static inline const std::string Message_MicAccess =
      "ERROR - Microphone access required. Please restart this application and select 'Allow' "
      "when prompted.";

  explicit cPlayRecord(const ElementPtr& vElement);
  static cObject* fCreate(const ElementPtr& vElement) { return cOvan_Main::fCreate(vElement); }

  using cOvan_Main::pState;
  void pState(const std::string& v) override;
  bool fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override;

  bool pMicOK() const { return mMicOK; }
  const RecordPlayer& pRecorder() const { return *xRecorder; }

 protected:
  bool mMicOK = false;

 private:
  void fOnSetupMic(const Value& vCode);

  RecordPlayer* xRecorder;
};
