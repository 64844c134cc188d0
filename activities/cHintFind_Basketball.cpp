// The basketball game: its own start-up over "mcGame" in place of parts, the question cycle with
// one try, the summary and the result from the game's percentage.
#include "cHintFind_Basketball.h"

#include "BallGame.h"
#include "Scene.h"

// Runs the game as states: pState does the work of entering one, and fDone chooses the next.
// BallGame handles the questions, the throws and the bar, while this class keeps the order of play
// and the score. Init must come before InitGame, because it finds mcGame and hands it to xGame
// before fPrepare is called. After the last question come the summary and the result, whose stars
// follow from pPercent.
cHintFind_Basketball::cHintFind_Basketball(const ElementPtr& vElement)
    : cOvan_Main(vElement),
      xGame(std::make_unique<BallGame>(*this, BallGame::Kind::Basketball, ClassName)) {}

// Defined here, where BallGame.h is included, because std::unique_ptr needs the complete type to
// delete the game.
cHintFind_Basketball::~cHintFind_Basketball() = default;

double cHintFind_Basketball::pPercent() const {
  // A game without questions has scored nothing.
  if (mQuestionList.empty()) return 0;
  // The casts avoid integer division, which would give 0 for any score below full. Seven right out
  // of ten give 70.
  return static_cast<double>(mScore) / static_cast<double>(mQuestionList.size()) * 100;
}

void cHintFind_Basketball::pState(const std::string& v) {
  fStatePrologue(v);
  if (v == State_Start) {
    fStartEntry(ClassName);
  } else if (v == State_Init) {
    mMessages = fGetChild("mcMessages");
    Scene::fShowAll(fGetChildList(std::string("mc")), false);
    Scene::fShowAll(fGetChildList(std::string("pb")), false);
    mCompleted = false;
    // The whole activity stays hidden during preparation; fStartGameEntry shows it again.
    Scene::fShow(this, false);
    mGame = fGetChild("mcGame");
    xGame->fUse(mGame);
    cSys::fDispatch(this, Signal_Done);
  } else if (v == State_InitGame) {
    xGame->fPrepare();
    Scene::fShow(mGame, true);
    cSys::fDispatch(this, Signal_Done);
  } else if (v == State_StartGame) {
    fStartGameEntry();
  } else if (v == State_GoQuestion) {
    xGame->fGoQuestion();
  } else if (v == State_PlayQuestion) {
    xGame->fAsk(Signal_Done);
  } else if (v == State_Evaluate) {
    // The timer is ended and input disabled first, so that neither a repeat nor a second click
    // disturbs the judging.
    cSys::fEndTimer();
    pEnabled(false);
    ++mTryN;
    mCorrect = xGame->fRight();
    if (mCorrect) {
      // The score is raised before the bar is filled, so the bar includes this answer: the third
      // right one of ten fills it to 0.3.
      ++mScore;
      xGame->fFillBar(pPercent() / 100);
    }
    cSys::fDispatch(this, Signal_Done);
  } else if (v == State_Correct || v == State_Wrong) {
    xGame->fThrow(v);
  } else if (v == State_ShowAnswer) {
    xGame->fShowAnswer();
  } else if (v == State_Summary) {
    fSummaryEntry();
  } else if (v == State_Result) {
    fResultEntry(fStarBand(pPercent()));
  } else {
    cOvan_Main::pState(v);
  }
}

void cHintFind_Basketball::fStartGameEntry() {
  Scene::fShow(this, true);
  auto* messages = mMessages.as<cMovieClip>();
  if (!messages || !messages->fHasLabel("Start")) {
    cSys::fDispatch(this, Signal_Done);
    return;
  }
  // If the clip is not yet at its label, it is sent there and the entry ends. The message is
  // played only when an entry finds the clip on that frame, since mcMessage is looked up there.
  if (messages->pCurrentFrame() != messages->fGetLabelFrame("Start")) {
    cSys::fStartPlayer(this, Signal_Delay, mMessages.element(), "Start");
    return;
  }
  pEnabled(false);
  Scene::fShow(mMessages, true);
  fPlay(messages->fGetChild("mcMessage"));
}

void cHintFind_Basketball::fSummaryEntry() {
  auto* messages = mMessages.as<cMovieClip>();
  if (messages->pCurrentFrame() != messages->fGetLabelFrame("Summary")) {
    cSys::fStartPlayer(this, Signal_Delay, mMessages.element(), "Summary");
    return;
  }
  Scene::fShow(mMessages, true);
  fPlay(messages->fGetChild("mcMessage"));
}

void cHintFind_Basketball::fDone() {
  if (mState == State_Init) {
    pState(State_InitGame);
  } else if (mState == State_InitGame) {
    pState(State_StartGame);
  } else if (mState == State_StartGame) {
    mQuestionN = 0;
    pState(State_GoQuestion);
  } else if (mState == State_Evaluate) {
    // One try: a miss is a miss.
    pState(mCorrect ? State_Correct : State_Wrong);
  } else if (mState == State_Wrong) {
    pState(State_ShowAnswer);
  } else if (mState == State_Correct || mState == State_ShowAnswer) {
    // A false result means that no question is left. Otherwise the state is not set here, and
    // fNextQuestion sees to going on.
    if (!xGame->fNextQuestion()) pState(State_Summary);
  } else if (mState == State_Summary) {
    pState(State_Result);
  } else {
    cOvan_Main::fDone();
  }
}

bool cHintFind_Basketball::fOnSignal(cObject* vTarget, const std::string& vSignal,
                                     const Value& vData) {
  // The game is offered a click first, and one it does not take goes on to the base class. In
  // Result it is not asked at all.
  if (mState != State_Result && vSignal == Signal_Click && xGame->fChoose(Handle(vTarget)))
    return false;
  if (vSignal == Signal_Repeat_Question) {
    xGame->fAsk(Signal_Repeat_Timer);
    return false;
  }
  // The stars wait for the bar's signal and use the same percentage as the result, so both show
  // the same band.
  if (vSignal == Signal_Bar_Scaled) {
    xGame->fShowStars(mGame, fStarBand(pPercent()));
    return false;
  }
  return cOvan_Main::fOnSignal(vTarget, vSignal, vData);
}
