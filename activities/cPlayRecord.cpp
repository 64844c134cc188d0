// The listen-and-record activity: the microphone check before anything starts, the Record
// part's player, the microphone stopped whenever the recording state is left, and an unscored
// result.
#include "cPlayRecord.h"

cPlayRecord::cPlayRecord(const ElementPtr& vElement) : cOvan_Main(vElement) {
  auto player = std::make_unique<RecordPlayer>(*this, mMicOK);
  xRecorder = player.get();
  fAddPlayer({Type_Record}, std::move(player));
}

void cPlayRecord::pState(const std::string& v) {
  if (mState == State_Record) cSys::fEndMic();
  fStatePrologue(v);
  if (v == State_Start)
    fStartEntry(ClassName, Signal_Check_Mic);
  else if (v == State_Result)
    fResultEntry({}, false);
  else
    cOvan_Main::pState(v);
}

bool cPlayRecord::fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  if (vSignal == Signal_Check_Mic) {
    cSys::fStartMic(this, Signal_SetupMic);
  } else if (vSignal == Signal_SetupMic) {
    fOnSetupMic(vData);
  } else {
    return cOvan_Main::fOnSignal(vTarget, vSignal, vData);
  }
  return false;
}

void cPlayRecord::fOnSetupMic(const Value& vCode) {
  const int code = vCode.isNumber() ? vCode.asInt() : SetupMic_ErrorNoMic;
  mMicOK = true;
  if (code == SetupMic_ErrorLocalStorage || code == SetupMic_ErrorMicAccess) {
    // Without the right to store or to listen the activity cannot run: it stays here until the
    // child leaves through the menu.
    mMicOK = false;
    cSys::fSetMessage(code == SetupMic_ErrorLocalStorage ? Message_LocalStorage : Message_MicAccess,
                      -1);
    return;
  }
  if (code != SetupMic_Success) {
    mMicOK = false;
    cSys::fSetMessage(RecordPlayer::Message_NoMic, 5000);
  }
  cSys::fDispatch(this, Signal_Ready);
}
