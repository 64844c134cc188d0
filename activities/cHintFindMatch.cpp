// The find-and-match activity: the find game's Check player and the match game's Drag player,
// shared with those activities; its question parts stay hidden behind their start message.
#include "cHintFindMatch.h"

#include "FindCheckPlayer.h"
#include "LearnPagePlayer.h"
#include "MatchDragPlayer.h"
#include "Scene.h"

cHintFindMatch::cHintFindMatch(const ElementPtr& vElement) : cOvan_Main(vElement) {
  fAddPlayer<FindCheckPlayer>({Type_Check});
  fAddPlayer<MatchDragPlayer>({Type_Drag});
  fAddPlayer<LearnPagePlayer>({Type_Learn});
}

void cHintFindMatch::pState(const std::string& v) {
  fStatePrologue(v);
  if (v == State_Start)
    fStartEntry(ClassName);
  else if (v == State_Result)
    fResultEntry(fPlayedScoredTypes(), true);
  else
    cOvan_Main::pState(v);
}

bool cHintFindMatch::fQuestionPart() const {
  return !mPartList.empty() && (fPartType() == Type_Check || fPartType() == Type_Drag);
}

void cHintFindMatch::fDone() {
  if (mState == State_GoPart && fQuestionPart()) {
    // The part, set up, waits unseen while its start message plays; an introduction of its own
    // ("mcStart") shows it again.
    Scene::fShow(mPart, false);
  } else if (mState == State_StartPart && fQuestionPart()) {
    // Its "mcStart" stays as it ended.
    Scene::fShow(mPart, true);
    pState(State_PlayQuestion);
    return;
  }
  cOvan_Main::fDone();
}
