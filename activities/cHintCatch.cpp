// The catch activity: its part types and their player, its start and its scored result.
#include "cHintCatch.h"

cHintCatch::cHintCatch(const ElementPtr& vElement) : cOvan_Main(vElement) {
  xCatch = &fAddPlayer<CatchPlayer>({Type_Catch, Type_Catch2, Type_CatchFree});
}

void cHintCatch::pState(const std::string& v) {
  fStatePrologue(v);
  if (v == State_Start)
    fStartEntry(ClassName);
  else if (v == State_Result)
    fResultEntry(fPlayedScoredTypes(), true);
  else
    cOvan_Main::pState(v);
}
