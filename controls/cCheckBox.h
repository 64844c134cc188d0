// Check boxes: a click toggles the selected state and raises "Change" after the click.
#pragma once

#include <string>

#include "cButton.h"

class cCheckBox : public cButton {
 public:
  explicit cCheckBox(const ElementPtr& vElement);

  bool fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override;
};
