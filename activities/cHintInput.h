// Typed answers: the child types a question's answer on the activity's own keypad and confirms
// it ("Check"), and learns on pages whose options share one animation clip ("Learn").
#pragma once

#include <string>

#include "cOvan_Main.h"

class cHintInput : public cOvan_Main {
 public:
  static inline const std::string ClassName = "cHintInput";

  explicit cHintInput(const ElementPtr& vElement);
  static cObject* fCreate(const ElementPtr& vElement) { return cOvan_Main::fCreate(vElement); }

  using cOvan_Main::pState;
  void pState(const std::string& v) override;
};
