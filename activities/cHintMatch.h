// The match game: the child drags pictures or words from their resting places onto drop
// targets. Part types "Drag", "Drag2", "Drag3", "Drag4" and "Drag5".
#pragma once

#include <string>

#include "cOvan_Main.h"

class cHintMatch : public cOvan_Main {
 public:
  static inline const std::string ClassName = "cHintMatch";

  explicit cHintMatch(const ElementPtr& vElement);
  static cObject* fCreate(const ElementPtr& vElement) { return cOvan_Main::fCreate(vElement); }

  using cOvan_Main::pState;
  void pState(const std::string& v) override;
};
