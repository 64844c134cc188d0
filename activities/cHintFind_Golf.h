// Golf: a row of holes ("mcLevel_<i>"), each with its own questions, score and message; two
// tries per question. The stars are the whole-number mean of the holes' stars.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "cOvan_Main.h"

class BallGame;

class cHintFind_Golf : public cOvan_Main {
 public:
  static inline const std::string ClassName = "cHintFind_Golf";
  static inline const std::string State_GoLevel = "GoLevel";
  static inline const std::string State_StartLevel = "StartLevel";
  static inline const std::string State_Summary = "Summary";

  // One hole's score, 0 to 100, and its stars.
  struct LevelRecord {
    double vScore = 0;
    int vStars = 0;
  };

  explicit cHintFind_Golf(const ElementPtr& vElement);
  ~cHintFind_Golf() override;
  static cObject* fCreate(const ElementPtr& vElement) { return cOvan_Main::fCreate(vElement); }

  using cOvan_Main::pState;
  void pState(const std::string& v) override;
  bool fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override;

  const std::vector<LevelRecord>& pLevelList() const { return mLevelList; }
  int pLevelN() const { return mLevelN; }

 protected:
  void fDone() override;

  Handle mLevel;
  int mLevelN = 0;
  std::vector<LevelRecord> mLevelList;

 private:
  void fInitEntry();
  void fGoLevelEntry();
  void fMessageAt(const std::string& vLabel, bool vCloseInput);
  void fEvaluateEntry();
  int fStars() const;
  Handle fLevelClip(int vLevel) const;

  std::unique_ptr<BallGame> xGame;
  // The hole of each score bar on its way, in the order they began: a fill lasts a second, so
  // it may end once the next hole has started, and its stars belong to the hole it began on.
  std::deque<int> xFilling;
};
