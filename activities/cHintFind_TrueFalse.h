// The true-or-false find: yes-or-no questions ("YesNo", "YesNo2") with one try each, the answer
// always shown afterwards, and Learn pages.
#pragma once

#include <string>

#include "cOvan_Main.h"

class cHintFind_TrueFalse : public cOvan_Main {
 public:
  static inline const std::string ClassName = "cHintFind_TrueFalse";

  explicit cHintFind_TrueFalse(const ElementPtr& vElement);
  static cObject* fCreate(const ElementPtr& vElement) { return cOvan_Main::fCreate(vElement); }

  using cOvan_Main::pState;
  void pState(const std::string& v) override;
};
