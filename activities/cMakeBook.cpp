// The make-a-book activity: its book part's player, its start, and its result without a score.
#include "cMakeBook.h"

#include "BookPagePlayer.h"

cMakeBook::cMakeBook(const ElementPtr& vElement) : cOvan_Main(vElement) {
  fAddPlayer<BookPagePlayer>({Type_Drag});
}

void cMakeBook::pState(const std::string& v) {
  fStatePrologue(v);
  if (v == State_Start)
    fStartEntry(ClassName);
  else if (v == State_Result)
    fResultEntry({}, false);
  else
    cOvan_Main::pState(v);
}
