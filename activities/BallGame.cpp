// The ball games' question cycle on a game clip: the labelled questions and options, the key,
// the throws, the right answer shown after a miss, and the game's own score bar.
#include "BallGame.h"

#include "Error.h"
#include "LabelledQuestion.h"
#include "Scene.h"
#include "cArray.h"
#include "cMovieClip.h"
#include "cOvan_Main.h"
#include "cString.h"
#include "cTransit.h"

// Takes one game clip through its questions while the activity holds the state: methods here serve
// its states, and play a clip, send Done or set the next state. fUse has to name the clip first;
// fPrepare then builds the shuffled question list and the answer key, and fGoQuestion, fAsk,
// fChoose, fThrow and fNextQuestion run the cycle. mQuestionN and mChoice carry it from call to
// call, since clip and sound names are built from them.
BallGame::BallGame(cOvan_Main& vActivity, Kind vKind, std::string vClass)
    : PartPlayer(vActivity), mKind(vKind), mClass(std::move(vClass)) {}

cMovieClip& BallGame::fGameClip() const {
  auto* game = mGame.as<cMovieClip>();
  if (!game) throw Error(mClass + "." + mState + ": no game clip is shown");
  return *game;
}

cMovieClip& BallGame::fClip(const std::string& vName) const {
  auto* clip = fGameClip().fGetChild(vName).as<cMovieClip>();
  if (!clip)
    throw Error(mClass + "." + mState + " " + vName + " of " + mGame.element()->name() +
                " is not a timeline clip");
  return *clip;
}

// The entry is the question's own number, not its place in the list: once shuffled, mQuestionN 0
// may ask question 4. An index outside the list throws instead of reading past its end.
const std::string& BallGame::fQ() const {
  if (mQuestionN < 0 || mQuestionN >= static_cast<int>(mQuestionList.size()))
    throw Error(mClass + "." + mState + " " + mGame.element()->name() + " has no question " +
                std::to_string(mQuestionN));
  return mQuestionList[static_cast<std::size_t>(mQuestionN)];
}

void BallGame::fPrepare() {
  cMovieClip& game = fGameClip();
  for (const auto& prefix : {"mcCorrect", "mcWrong", "mcTryAgain"}) {
    for (const auto& clip : game.fGetChildList(std::string(prefix))) {
      if (mKind == Kind::Golf) Scene::fStopAtFirstFrame(clip);
      Scene::fShow(clip, false);
    }
  }
  cMovieClip& questions = fClip("mcQuestions");
  Scene::fShow(&fClip("mcOptions"), false);
  Scene::fShow(&questions, false);
  mQuestionList = LabelledQuestion::fNumbers(questions);
  if (mQuestionList.empty())
    throw Error(mClass + "." + mState + " " + mGame.element()->name() +
                " has no question to ask (no label Question_0 in mcQuestions)");
  // Only the order of asking is shuffled. The entries still name the labels and the answers, so
  // the key needs no matching shuffle.
  cArray::fRandomize(mQuestionList);
  mAnswerList = LabelledQuestion::fAnswerKey(game.fGetChild("tfAnswers"));
  auto* board = game.fGetChild("mcScoreboard").as<cMovieClip>();
  if (!board)
    throw Error(mClass + "." + mState + " mcScoreboard of " + mGame.element()->name() +
                " is not a timeline clip");
  // Frame 1 stands for no stars, as fShowStars goes to frame vStars + 1. The bar starts at scale 0
  // because fFillBar moves it on from whatever scale it has.
  board->fStop(1);
  board->fGetChild("mcScorebar").element()->setScaleX(0);
  mScore = 0;
  mTryN = 0;
}

void BallGame::fGoQuestion() {
  cMovieClip& game = fGameClip();
  for (const auto& prefix : {"mcCorrect", "mcWrong", "mcTryAgain"}) {
    for (const auto& clip : game.fGetChildList(std::string(prefix))) {
      if (mKind == Kind::Golf) Scene::fStopAtFirstFrame(clip);
      Scene::fShow(clip, false);
    }
  }
  cMovieClip& questions = fClip("mcQuestions");
  cMovieClip& options = fClip("mcOptions");
  Scene::fShow(&questions, false);
  Scene::fShow(&options, false);
  // Both clips are hidden before they move to the question's label. When fMoveTo returns false
  // they stay hidden and no Done is sent from here.
  if (!LabelledQuestion::fMoveTo(&mActivity, questions, options, fQ())) return;
  Scene::fStopAtFirstFrame(questions.fGetChild("mcQuestion"));
  Scene::fShow(&questions, true);
  for (const auto& option : options.fGetChildList(std::string("rbOption"))) {
    Scene::fSelect(option, false);
    Scene::fShow(option, true);
  }
  Scene::fShow(options.fGetChild("mcAnswer"), false);
  Scene::fShow(options.fGetChild("mcCorrect"), false);
  Scene::fShow(&options, true);
  cSys::fDispatch(&mActivity, cOvan_Main::Signal_Done);
}

// Serves the first asking and the repeat. With Done the timer is ended and input opened; with
// another signal both are left as they are. vSignal is also what the clip answers with at its end.
void BallGame::fAsk(const std::string& vSignal) {
  if (vSignal == cOvan_Main::Signal_Done) {
    cSys::fEndTimer();
    mActivity.pEnabled(true);
  }
  mActivity.fPlay(fClip("mcQuestions").fGetChild("mcQuestion"), vSignal);
  // A question clip carries no sound: its words "<game>_Question_<q>.mp3" play beside it when
  // the module holds them.
  const std::string said = mGame.element()->name() + "_Question_" + fQ() + ".mp3";
  // The empty signal keeps the voice from reporting its end, so the question clip alone moves the
  // state on.
  if (cSys::fGetSymbol(said)) cSys::fStartSound(&mActivity, "", said);
}

// The name alone is not enough: the target must also lie inside mcOptions of the current game.
// mChoice is set before the state changes because fRight and fThrow read it.
bool BallGame::fChoose(const Handle& vTarget) {
  if (!vTarget || !mGame || cString::fPrefix(vTarget.element()->name()) != "rbOption") return false;
  auto* options = fGameClip().fGetChild("mcOptions", false).as<cMovieClip>();
  if (!options || !options->pPeer()->contains(vTarget.element().get())) return false;
  mChoice = Scene::fSuffix(vTarget);
  mActivity.pState(cOvan_Main::State_Evaluate);
  return true;
}

bool BallGame::fRight() const {
  return LabelledQuestion::fIsAnswer(mAnswerList, fQ(), mChoice);
}

void BallGame::fThrow(const std::string& vState) {
  cMovieClip& options = fClip("mcOptions");
  Scene::fShow(&fClip("mcQuestions"), false);
  Scene::fShow(options.fGetChild("mcCorrect"), vState == cOvan_Main::State_Correct);
  // State and choice together name the clip: "Correct" with choice "B" plays mcCorrect_B. The
  // mcCorrect inside mcOptions is a different clip, shown for a right answer only.
  Handle clip = fGameClip().fGetChild("mc" + vState + "_" + mChoice);
  Scene::fShow(clip, true);
  mActivity.fPlay(clip);
}

void BallGame::fShowAnswer() {
  Handle answer = fClip("mcOptions").fGetChild("mcAnswer");
  Scene::fShow(answer, true);
  mActivity.fPlay(answer);
}

// Goes back to PlayQuestion, not GoQuestion, so the clips stay at their label and the try count is
// kept. Selection is cleared so that the same option can be chosen again.
void BallGame::fTryAgainDone() {
  cMovieClip& options = fClip("mcOptions");
  Scene::fShow(fGameClip().fGetChild("mcTryAgain_" + mChoice, false), false);
  for (const auto& option : options.fGetChildList(std::string("rbOption")))
    Scene::fSelect(option, false);
  Scene::fShow(&fClip("mcQuestions"), true);
  Scene::fShow(&options, true);
  mActivity.pState(cOvan_Main::State_PlayQuestion);
}

bool BallGame::fNextQuestion() {
  cMovieClip& game = fGameClip();
  if (mKind == Kind::Basketball) {
    Scene::fShowAll(game.fGetChildList(std::string("mcCorrect")), false);
    Scene::fShowAll(game.fGetChildList(std::string("mcWrong")), false);
  } else {
    Scene::fShow(game.fGetChild("mcCorrect_" + mChoice, false), false);
    Scene::fShow(game.fGetChild("mcWrong_" + mChoice, false), false);
  }
  cMovieClip& options = fClip("mcOptions");
  Scene::fShow(&fClip("mcQuestions"), true);
  Scene::fShow(options.fGetChild("mcAnswer"), false);
  Scene::fShow(options.fGetChild("mcCorrect"), false);
  // At the last question (index 4 of 5) false is returned with the state and mQuestionN unchanged,
  // and the caller decides what follows. The throws and the answer are cleared by then in either
  // case.
  if (mQuestionN >= static_cast<int>(mQuestionList.size()) - 1) return false;
  mTryN = 0;
  ++mQuestionN;
  mActivity.pState(cOvan_Main::State_GoQuestion);
  return true;
}

void BallGame::fFillBar(double vFraction) {
  auto* board = fGameClip().fGetChild("mcScoreboard").as<cMovieClip>();
  auto* bar = board ? board->fGetChild("mcScorebar").as<cMovieClip>() : nullptr;
  if (!bar) throw Error(mClass + ".Evaluate mcScorebar is not a timeline clip");
  // Starting from the present scale lets the bar grow on from the last score, for example from 0.4
  // to 0.6, without falling back to 0.
  cSys::fStartTransit(&mActivity, cOvan_Main::Signal_Bar_Scaled, bar, "pScaleX", cTransit::fLinear,
                      bar->pScaleX(), vFraction, 1000);
}

// Works on the clip passed in, which need not be the one in play. 0 stars is frame 1 and 3 stars
// frame 4; unlike fFillBar, a missing board is passed over.
void BallGame::fShowStars(const Handle& vGame, int vStars) const {
  auto* game = vGame.as<cMovieClip>();
  auto* board = game ? game->fGetChild("mcScoreboard").as<cMovieClip>() : nullptr;
  if (board) board->fStop(vStars + 1);
}
