// The matching activity: its drag part's player, its start, and its result without a score.
#include "cMatching.h"

#include "MatchingDragPlayer.h"

cMatching::cMatching(const ElementPtr& vElement)
    : cOvan_Main(vElement), xDragPlayer(fAddPlayer<MatchingDragPlayer>({Type_Drag})) {}

void cMatching::pState(const std::string& v) {
  fStatePrologue(v);
  if (v == State_Start) {
    fStartEntry(ClassName);
  } else if (v == State_Result) {
    fResultEntry({}, false);
  } else {
    if (v == State_Init || v == State_Repeat) xDragPlayer.fForgetSetUps();
    cOvan_Main::pState(v);
  }
}
