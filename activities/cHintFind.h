// The find game: the child hears or watches a question and picks the matching picture or word
// among a part's options. Question types "Check", "Check2", "Check3" and "CheckWithCombo".
#pragma once

#include <string>
#include <vector>

#include "cOvan_Main.h"

class cHintFind : public cOvan_Main {
 public:
  static inline const std::string ClassName = "cHintFind";

  explicit cHintFind(const ElementPtr& vElement);
  static cObject* fCreate(const ElementPtr& vElement) { return cOvan_Main::fCreate(vElement); }

  using cOvan_Main::pState;
  void pState(const std::string& v) override;
  bool fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override;

 protected:
  void fDone() override;

 private:
  // Whether the current part is of one of the four question types this class plays.
  bool fIsBasicType() const;
  // Whether the current part is of a type this class plays at all (its own or the engine's).
  bool fIsPlayable() const;
  void fGoPartEntry();
  void fEvaluateEntry();
  void fFeedbackEntry(const std::string& vState);
  void fTryAgainEntry();
  void fComboPlayQuestion();
  // The end of Correct or Wrong: the answer marker, then the next question or the next part.
  void fAnswered();
  // Hides every question and feedback clip of the part.
  void fHideFeedback();
  // Shows each option again, unless the marker of its answer is shown; unselects them.
  void fResetOptions();
  // The right option of question vQuestion in Check2 and Check3, from the answer key.
  std::string fKeyedAnswer(const std::string& vQuestion) const;
};
