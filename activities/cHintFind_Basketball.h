// Basketball: one game of questions on "mcGame", one try each; a right answer is a throw in,
// a wrong one a miss followed by the right answer. The stars are the band of the game's score.
#pragma once

#include <memory>
#include <string>

#include "cOvan_Main.h"

class BallGame;

class cHintFind_Basketball : public cOvan_Main {
 public:
  static inline const std::string ClassName = "cHintFind_Basketball";
  static inline const std::string State_InitGame = "InitGame";
  static inline const std::string State_StartGame = "StartGame";
  static inline const std::string State_Summary = "Summary";

  explicit cHintFind_Basketball(const ElementPtr& vElement);
  ~cHintFind_Basketball() override;
  static cObject* fCreate(const ElementPtr& vElement) { return cOvan_Main::fCreate(vElement); }

  using cOvan_Main::pState;
  void pState(const std::string& v) override;
  bool fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override;

  // The game's score so far, 0 to 100.
  double pPercent() const;

 protected:
  void fDone() override;

  Handle mGame;

 private:
  void fStartGameEntry();
  void fSummaryEntry();

  std::unique_ptr<BallGame> xGame;
};
