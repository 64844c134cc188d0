// The typed-input activity: its question and learning parts, its start and its scored result.
#include "cHintInput.h"

#include "InputLearnPlayer.h"
#include "KeypadPlayer.h"

cHintInput::cHintInput(const ElementPtr& vElement) : cOvan_Main(vElement) {
  fAddPlayer<KeypadPlayer>({Type_Check});
  fAddPlayer<InputLearnPlayer>({Type_Learn});
}

void cHintInput::pState(const std::string& v) {
  fStatePrologue(v);
  if (v == State_Start) {
    fStartEntry(ClassName);
  } else if (v == State_Result) {
    // Scored over its question parts.
    fResultEntry(fPlayedScoredTypes(), true);
  } else {
    cOvan_Main::pState(v);
  }
}
