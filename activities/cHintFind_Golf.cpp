// The golf game: its own start-up over the holes in place of parts, each hole's message, the
// question cycle with two tries, each hole's score and stars, the summary and the result.
#include "cHintFind_Golf.h"

#include "BallGame.h"
#include "Error.h"
#include "Scene.h"

cHintFind_Golf::cHintFind_Golf(const ElementPtr& vElement)
    : cOvan_Main(vElement),
      xGame(std::make_unique<BallGame>(*this, BallGame::Kind::Golf, ClassName)) {}

cHintFind_Golf::~cHintFind_Golf() = default;

Handle cHintFind_Golf::fLevelClip(int vLevel) const {
  return fGetChild("mcLevel_" + std::to_string(vLevel));
}

void cHintFind_Golf::pState(const std::string& v) {
  fStatePrologue(v);
  if (v == State_Start) {
    fStartEntry(ClassName);
  } else if (v == State_Init) {
    fInitEntry();
  } else if (v == State_GoLevel) {
    fGoLevelEntry();
  } else if (v == State_StartLevel) {
    fMessageAt("Level_" + std::to_string(mLevelN), false);
  } else if (v == State_GoQuestion) {
    xGame->fGoQuestion();
  } else if (v == State_PlayQuestion) {
    xGame->fAsk(Signal_Done);
  } else if (v == State_Evaluate) {
    fEvaluateEntry();
  } else if (v == State_Correct || v == State_Wrong || v == State_TryAgain) {
    xGame->fThrow(v);
  } else if (v == State_ShowAnswer) {
    xGame->fShowAnswer();
  } else if (v == State_Summary) {
    fMessageAt("Summary", false);
  } else if (v == State_Result) {
    fResultEntry(fStars());
  } else {
    cOvan_Main::pState(v);
  }
}

void cHintFind_Golf::fInitEntry() {
  mMessages = fGetChild("mcMessages");
  Scene::fShowAll(fGetChildList(std::string("mc")), false);
  Scene::fShowAll(fGetChildList(std::string("pb")), false);
  mCompleted = false;
  // The fills of an earlier round end with it; their holes are gone.
  cSys::fEndTransit(this, Signal_Bar_Scaled);
  xFilling.clear();
  const auto count = fGetChildList(std::string("mcLevel_")).size();
  if (count == 0) throw Error("cHintFind_Golf.Init " + pName() + " has no hole (no mcLevel_0)");
  mLevelList.assign(count, LevelRecord{});
  // The holes are numbered from 0 without gaps.
  for (std::size_t i = 0; i < count; ++i) fLevelClip(static_cast<int>(i));
  cSys::fDispatch(this, Signal_Done);
}

void cHintFind_Golf::fGoLevelEntry() {
  cSys::fEndTimer();
  Scene::fShowAll(fGetChildList(std::string("mcLevel_")), false);
  mLevel = fLevelClip(mLevelN);
  xGame->fUse(mLevel);
  xGame->fPrepare();
  cSys::fDispatch(this, Signal_Done);
}

void cHintFind_Golf::fMessageAt(const std::string& vLabel, bool vCloseInput) {
  auto* messages = mMessages.as<cMovieClip>();
  if (!messages) throw Error("cHintFind_Golf." + mState + " mcMessages is not a timeline clip");
  if (!messages->fHasLabel(vLabel)) {
    // A hole without a message of its own goes straight to its first question.
    if (mState == State_Summary)
      throw Error("cHintFind_Golf.Summary mcMessages has no label Summary");
    cSys::fDispatch(this, Signal_Done);
    return;
  }
  if (messages->pCurrentFrame() != messages->fGetLabelFrame(vLabel)) {
    cSys::fStartPlayer(this, Signal_Delay, mMessages.element(), vLabel);
    return;
  }
  if (vCloseInput) pEnabled(false);
  Scene::fShow(mMessages, true);
  fPlay(messages->fGetChild("mcMessage"));
}

void cHintFind_Golf::fEvaluateEntry() {
  cSys::fEndTimer();
  pEnabled(false);
  ++mTryN;
  mCorrect = xGame->fRight();
  if (mCorrect) {
    ++mScore;
    LevelRecord& level = mLevelList[static_cast<std::size_t>(mLevelN)];
    const double fraction = static_cast<double>(mScore) / static_cast<double>(mQuestionList.size());
    level.vScore = fraction * 100;
    // A new fill of the hole's bar replaces the one under way, and with it its "Bar_Scaled".
    std::erase(xFilling, mLevelN);
    xFilling.push_back(mLevelN);
    xGame->fFillBar(fraction);
  }
  cSys::fDispatch(this, Signal_Done);
}

int cHintFind_Golf::fStars() const {
  // Each hole counts with the band of its final score, also when its bar is still filling.
  int sum = 0;
  for (const auto& level : mLevelList) sum += fStarBand(level.vScore);
  return mLevelList.empty() ? 0 : sum / static_cast<int>(mLevelList.size());
}

void cHintFind_Golf::fDone() {
  if (mState == State_Init) {
    mLevelN = 0;
    pState(State_GoLevel);
  } else if (mState == State_GoLevel) {
    Scene::fShow(mLevel, true);
    pState(State_StartLevel);
  } else if (mState == State_StartLevel) {
    mQuestionN = 0;
    pState(State_GoQuestion);
  } else if (mState == State_TryAgain) {
    xGame->fTryAgainDone();
  } else if (mState == State_Wrong) {
    pState(State_ShowAnswer);
  } else if (mState == State_Correct || mState == State_ShowAnswer) {
    if (xGame->fNextQuestion()) return;
    if (mLevelN < static_cast<int>(mLevelList.size()) - 1) {
      ++mLevelN;
      pState(State_GoLevel);
    } else {
      pState(State_Summary);
    }
  } else if (mState == State_Summary) {
    pState(State_Result);
  } else {
    cOvan_Main::fDone();
  }
}

bool cHintFind_Golf::fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  if (mState != State_Result && vSignal == Signal_Click && xGame->fChoose(Handle(vTarget)))
    return false;
  if (vSignal == Signal_Repeat_Question) {
    xGame->fAsk(Signal_Repeat_Timer);
    return false;
  }
  if (vSignal == Signal_Bar_Scaled) {
    if (xFilling.empty()) return false;
    const int hole = xFilling.front();
    xFilling.pop_front();
    LevelRecord& level = mLevelList[static_cast<std::size_t>(hole)];
    level.vStars = fStarBand(level.vScore);
    xGame->fShowStars(fLevelClip(hole), level.vStars);
    return false;
  }
  return cOvan_Main::fOnSignal(vTarget, vSignal, vData);
}
