// The matching game, unscored: the child drags each item onto its own place, hearing its word
// as it is picked up; the activity moves on once every place is revealed.
#pragma once

#include <string>

#include "cOvan_Main.h"

class MatchingDragPlayer;

class cMatching : public cOvan_Main {
 public:
  static inline const std::string ClassName = "cMatching";

  explicit cMatching(const ElementPtr& vElement);
  static cObject* fCreate(const ElementPtr& vElement) { return cOvan_Main::fCreate(vElement); }

  using cOvan_Main::pState;
  void pState(const std::string& v) override;

 private:
  MatchingDragPlayer& xDragPlayer;
};
