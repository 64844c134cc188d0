// The memory activity: its part type and player, its start, its scored result, and a repeat that
// stops the clock and every card that is turning.
#include "cMemory.h"

cMemory::cMemory(const ElementPtr& vElement) : cOvan_Main(vElement) {
  xMemory = &fAddPlayer<MemoryPlayer>({Type_Memory});
}

void cMemory::pState(const std::string& v) {
  fStatePrologue(v);
  if (v == State_Start) {
    fStartEntry(ClassName);
  } else if (v == State_Result) {
    fResultEntry(fPlayedScoredTypes(), true);
  } else if (v == State_Repeat) {
    cSys::fEndTimer();
    cSys::fEndTransit();
    cOvan_Main::pState(v);
  } else {
    cOvan_Main::pState(v);
  }
}
