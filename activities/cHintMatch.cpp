// The match activity: its drag types and Learn pages with their players, its start and its
// scored result.
#include "cHintMatch.h"

#include "LearnPagePlayer.h"
#include "MatchDragPlayer.h"

cHintMatch::cHintMatch(const ElementPtr& vElement) : cOvan_Main(vElement) {
  fAddPlayer<MatchDragPlayer>({Type_Drag, Type_Drag2, Type_Drag3, Type_Drag4, Type_Drag5});
  fAddPlayer<LearnPagePlayer>({Type_Learn});
}

void cHintMatch::pState(const std::string& v) {
  fStatePrologue(v);
  if (v == State_Start)
    fStartEntry(ClassName);
  else if (v == State_Result)
    fResultEntry(fPlayedScoredTypes(), true);
  else
    cOvan_Main::pState(v);
}
