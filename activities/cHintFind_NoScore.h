// The unscored find: questions with unlimited tries ("CheckNoLimit"), and Learn pages.
#pragma once

#include <string>

#include "cOvan_Main.h"

class cHintFind_NoScore : public cOvan_Main {
 public:
  static inline const std::string ClassName = "cHintFind_NoScore";

  explicit cHintFind_NoScore(const ElementPtr& vElement);
  static cObject* fCreate(const ElementPtr& vElement) { return cOvan_Main::fCreate(vElement); }

  using cOvan_Main::pState;
  void pState(const std::string& v) override;
};
