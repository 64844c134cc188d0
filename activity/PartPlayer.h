// The player of a family of part types: how an activity sets such a part up, asks its questions,
// judges an answer, gives feedback and goes on. A class registers the players of the types it
// owns; two classes that play a type alike share its player without deriving from each other.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Handle.h"
#include "Value.h"

class cObject;
class cOvan_Main;

class PartPlayer {
 public:
  // What a judgement found. Undecided: the player went on by itself (a second choice awaited, a
  // drop that missed); the engine counts no try.
  enum class Judgement { Right, Wrong, Undecided };

  explicit PartPlayer(cOvan_Main& vActivity);
  virtual ~PartPlayer() = default;
  PartPlayer(const PartPlayer&) = delete;
  PartPlayer& operator=(const PartPlayer&) = delete;

  // Each of these answers false to leave the case to the engine.
  // GoPart, after the engine's common steps: the part's questions, options and score board.
  virtual bool fSetUp() { return false; }
  // PlayQuestion.
  virtual bool fAsk() { return false; }
  // Correct, Wrong and TryAgain (vState).
  virtual bool fFeedback(const std::string& vState) {
    (void)vState;
    return false;
  }
  // The entry of any other state while the part is current (GoQuestion, ShowAnswer, or a state
  // of the class's own).
  virtual bool fEnter(const std::string& vState) {
    (void)vState;
    return false;
  }
  // "Done" in the current state.
  virtual bool fDone() { return false; }
  // A click on vTarget, or any other signal, while answers are taken.
  virtual bool fClick(const Handle& vTarget) {
    (void)vTarget;
    return false;
  }
  virtual bool fSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) {
    (void)vTarget, (void)vSignal, (void)vData;
    return false;
  }

  // Evaluate: the timers are ended and input closed; the player judges the answer in hand. On
  // Right or Wrong the engine counts the try, scores a right answer and signals "Done".
  virtual Judgement fJudge() { return Judgement::Undecided; }
  // How many questions a right answer is scored out of.
  virtual std::size_t fQuestionCount() const;

 protected:
  // A question clip carries no sound of its own: the part's spoken question
  // "<Type>_<n>_<vWhat>_<q>.mp3" plays beside it when the module holds one, with no end signal.
  void fSayQuestion(const std::string& vWhat = "Question") const;
  // A click on an option whose name begins with vPrefix: its suffix is the choice, and the
  // answer is judged. False for any other click.
  bool fChoose(const Handle& vTarget, const std::string& vPrefix);

  // The activity's fields under their own names, for the players of its parts.
  cOvan_Main& mActivity;
  const std::string& mState;
  Handle& mPart;
  int& mPartN;
  bool& mCorrect;
  Handle& mAnimation;
  std::vector<std::string>& mQuestionList;
  int& mQuestionN;
  std::vector<std::string>& mAnswerList;
  std::string& mChoice;
  std::vector<std::string>& mChoiceList;
  int& mTryN;
  int& mScore;
};
