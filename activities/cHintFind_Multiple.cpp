// The question-card activity: its part type and player, its start and its scored result.
#include "cHintFind_Multiple.h"

#include "CardPlayer.h"

cHintFind_Multiple::cHintFind_Multiple(const ElementPtr& vElement) : cOvan_Main(vElement) {
  xCards = &fAddPlayer<CardPlayer>({Type_CheckMultiple});
}

void cHintFind_Multiple::pState(const std::string& v) {
  fStatePrologue(v);
  if (v == State_Start) {
    fStartEntry(ClassName);
  } else if (v == State_Result) {
    // Scored over its card parts.
    fResultEntry(fPlayedScoredTypes(), true);
  } else {
    cOvan_Main::pState(v);
  }
}

const std::string& cHintFind_Multiple::pCurrQuestion() const {
  return xCards->pCurrQuestion();
}
