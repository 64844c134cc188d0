// The true-or-false activity: its part types and their players, its start and its scored result.
#include "cHintFind_TrueFalse.h"

#include "LearnPagePlayer.h"
#include "TrueFalsePlayer.h"

cHintFind_TrueFalse::cHintFind_TrueFalse(const ElementPtr& vElement) : cOvan_Main(vElement) {
  fAddPlayer<TrueFalsePlayer>({Type_YesNo, Type_YesNo2});
  fAddPlayer<LearnPagePlayer>({Type_Learn});
}

void cHintFind_TrueFalse::pState(const std::string& v) {
  fStatePrologue(v);
  if (v == State_Start) {
    fStartEntry(ClassName);
  } else if (v == State_Result) {
    // Scored over its yes-or-no parts.
    fResultEntry(fPlayedScoredTypes(), true);
  } else {
    cOvan_Main::pState(v);
  }
}
