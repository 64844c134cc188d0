// The unscored find activity: its part types and their players, its start and its result without
// a score.
#include "cHintFind_NoScore.h"

#include "FindNoLimitPlayer.h"
#include "LearnPagePlayer.h"

cHintFind_NoScore::cHintFind_NoScore(const ElementPtr& vElement) : cOvan_Main(vElement) {
  fAddPlayer<FindNoLimitPlayer>({Type_CheckNoLimit});
  fAddPlayer<LearnPagePlayer>({Type_Learn});
}

void cHintFind_NoScore::pState(const std::string& v) {
  fStatePrologue(v);
  if (v == State_Start) {
    fStartEntry(ClassName);
  } else if (v == State_Result) {
    // Nothing is counted: the result says only that the activity was played.
    fResultEntry({}, false);
  } else {
    cOvan_Main::pState(v);
  }
}
