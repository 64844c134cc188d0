// Hot spots: the click at the press.
#include "cHotSpot.h"

cHotSpot::cHotSpot(const ElementPtr& vElement) : cButton(vElement) {}

bool cHotSpot::fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  if (vSignal == Signal_MouseDown && vTarget == this) fClickAtPress();
  return cButton::fOnSignal(vTarget, vSignal, vData);
}
