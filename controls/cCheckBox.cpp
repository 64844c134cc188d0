// Check boxes: toggling on the click.
#include "cCheckBox.h"

cCheckBox::cCheckBox(const ElementPtr& vElement) : cButton(vElement) {}

bool cCheckBox::fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  if (vSignal == Signal_Click && vTarget == this) {
    pSelected(!pSelected());
    // Deferred, so the click reaches the module first.
    cSys::fDispatch(this, Signal_Change, {}, true);
    return true;
  }
  return cButton::fOnSignal(vTarget, vSignal, vData);
}
