// Hot spots: buttons that click when pressed, before any release (things grabbed or answered at
// the press).
#pragma once

#include <string>

#include "cButton.h"

class cHotSpot : public cButton {
 public:
  explicit cHotSpot(const ElementPtr& vElement);

  bool fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override;
};
