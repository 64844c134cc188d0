// The find activity: its part types and their players, its start, its scored result, and the
// audio buttons that speak an option's word.
#include "cHintFind.h"

#include "FindCheckPlayer.h"
#include "FindLearnSubPlayer.h"
#include "FindListenPlayer.h"
#include "FindProgressPlayer.h"
#include "FindSubScenePlayer.h"
#include "FindTwoTurnPlayer.h"
#include "LearnPagePlayer.h"
#include "cString.h"

cHintFind::cHintFind(const ElementPtr& vElement) : cOvan_Main(vElement) {
  fAddPlayer<FindCheckPlayer>({Type_Check, Type_Check2, Type_Check3, Type_CheckWithCombo});
  fAddPlayer<LearnPagePlayer>({Type_Learn});
  fAddPlayer({Type_LearnWithSub}, std::make_unique<FindLearnSubPlayer>(*this, mPartSub));
  fAddPlayer({Type_CheckWithSub, Type_CheckWithSub2},
             std::make_unique<FindSubScenePlayer>(*this, mPartSub, mPartLabels));
  fAddPlayer<FindTwoTurnPlayer>({Type_CheckWithSub3});
  fAddPlayer<FindProgressPlayer>({Type_CheckWithProgress});
  fAddPlayer<FindListenPlayer>({Type_CheckWithListen});
}

void cHintFind::pState(const std::string& v) {
  fStatePrologue(v);
  if (v == State_Start)
    fStartEntry(ClassName);
  else if (v == State_Result)
    fResultEntry(fPlayedScoredTypes(), true);
  else
    cOvan_Main::pState(v);
}

bool cHintFind::fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  if (vSignal != Signal_Click || !vTarget) return cOvan_Main::fOnSignal(vTarget, vSignal, vData);
  const std::string& name = Handle(vTarget).element()->name();
  const std::string prefix = cString::fPrefix(name);
  if (prefix == "pbAudio") {
    fPlayAudio(cString::fSuffix(name));
    return false;
  }
  // Push-button options and "pbBack" are the part's alone: the types that answer them take
  // them, and in the others they do nothing; "pbBack" must never end the module here.
  if (mState != State_Result && (prefix == "pbOption" || name == "pbBack")) {
    if (PartPlayer* player = fPlayer()) player->fClick(Handle(vTarget));
    return false;
  }
  return cOvan_Main::fOnSignal(vTarget, vSignal, vData);
}

void cHintFind::fPlayAudio(const std::string& vOption) {
  const bool asking = !mPartList.empty() && fIsScoredType(fPartType()) &&
                      (mState == State_PlayQuestion || mState == State_Idle);
  cSys::fEndSound();
  if (!asking) {
    cSys::fStartSound(this, "", "Audio_" + vOption + ".mp3");
    return;
  }
  // The question's own end would have started the repeat: the audio's end starts it instead.
  cSys::fEndTimer(this, Signal_Repeat_Question);
  if (mState == State_PlayQuestion) pState(State_Idle);
  cSys::fStartSound(this, Signal_Repeat_Timer, "Audio_" + vOption + ".mp3");
}
