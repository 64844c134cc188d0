// The question cycle of the ball games on one game clip (the basketball game, or a golf hole):
// each question and its options at one label of "mcQuestions" and "mcOptions", the answer key in
// "tfAnswers", and the throw or stroke that follows each choice. The games have no parts; this
// player serves their own states with the engine's fields.
#pragma once

#include <string>

#include "PartPlayer.h"

class cMovieClip;

class BallGame : public PartPlayer {
 public:
  // Basketball gives one try and clears every throw after a question; golf gives two, and
  // stops its strokes at their first frame.
  enum class Kind { Basketball, Golf };

  BallGame(cOvan_Main& vActivity, Kind vKind, std::string vClass);

  // The game clip the questions are asked on.
  void fUse(const Handle& vGame) { mGame = vGame; }
  const Handle& pGame() const { return mGame; }
  // InitGame or GoLevel: the throws hidden, the clips put away, the questions listed and
  // shuffled, the answer key read, the score board at no score and mScore 0.
  void fPrepare();
  // GoQuestion: both clips at the question's label, its options ready; then "Done".
  void fGoQuestion();
  // PlayQuestion, and the question heard again after 30 seconds (vSignal "Repeat_Timer").
  void fAsk(const std::string& vSignal);
  // A click on an option of "mcOptions": true when it was one.
  bool fChoose(const Handle& vTarget);
  bool fRight() const;
  // Correct, Wrong and TryAgain (vState): the throw of the option chosen.
  void fThrow(const std::string& vState);
  // ShowAnswer: the right answer shown and played.
  void fShowAnswer();
  // The end of TryAgain: the same question is asked again.
  void fTryAgainDone();
  // The end of Correct or ShowAnswer: the throws cleared; true when the next question is asked.
  bool fNextQuestion();
  // Moves the game's score bar to vFraction in 1000 ms, answering "Bar_Scaled".
  void fFillBar(double vFraction);
  // The game's score board at the frame of vStars.
  void fShowStars(const Handle& vGame, int vStars) const;

 private:
  cMovieClip& fClip(const std::string& vName) const;
  cMovieClip& fGameClip() const;
  const std::string& fQ() const;

  Kind mKind;
  std::string mClass;
  Handle mGame;
};
