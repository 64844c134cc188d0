// Push buttons: the "Loop" timer of a held repeating button.
#include "cPushButton.h"

cPushButton::cPushButton(const ElementPtr& vElement) : cButton(vElement) {}

void cPushButton::fDtor() {
  cSys::fEndTimer(this, Signal_Loop);
  cButton::fDtor();
}

bool cPushButton::fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  if (vSignal == Signal_Loop && vTarget == this) {
    cSys::fDispatch(this, Signal_Click);
    return false;
  }
  if (vTarget == this && xRepeatDelay > 0) fRepeat(vSignal);
  return cButton::fOnSignal(vTarget, vSignal, vData);
}

void cPushButton::fRepeat(const std::string& vSignal) {
  if (vSignal == Signal_MouseDown) {
    cSys::fStartTimer(this, Signal_Loop, xRepeatInterval, 0, xRepeatDelay);
  } else if (vSignal == Signal_MouseOver && cSys::pDown() == mPeer) {
    // Back onto the button while still pressed on it: no second delay. A press that began
    // elsewhere (a thumb dragged over an arrow) does not click it.
    cSys::fStartTimer(this, Signal_Loop, xRepeatInterval, 0);
  } else {
    if (vSignal == Signal_MouseOut || vSignal == Signal_MouseUp) cSys::fEndTimer(this, Signal_Loop);
    return;
  }
  fClickAtPress();
}
