// The clock activity: its two clock part types and their player, its start and its scored
// result.
#include "cHintFind_Time.h"

#include "ClockPlayer.h"

cHintFind_Time::cHintFind_Time(const ElementPtr& vElement) : cOvan_Main(vElement) {
  xClock = &fAddPlayer<ClockPlayer>({Type_Learn, Type_Check});
}

void cHintFind_Time::pState(const std::string& v) {
  fStatePrologue(v);
  if (v == State_Start) {
    fStartEntry(ClassName);
  } else if (v == State_Result) {
    // Scored over its question parts; its Learn pages are not counted.
    fResultEntry(fPlayedScoredTypes(), true);
  } else {
    cOvan_Main::pState(v);
  }
}

int cHintFind_Time::pStep() const {
  return xClock->pStep();
}
