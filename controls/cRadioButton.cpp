// Radio buttons: the group, its one selection and the click that goes nowhere.
#include "cRadioButton.h"

#include "Error.h"
#include "cSprite.h"

cRadioButton::cRadioButton(const ElementPtr& vElement) : cButton(vElement) {}

std::vector<cRadioButton*> cRadioButton::fGetGroup() const {
  auto* parent = pParent().as<cSprite>();
  if (!parent) throw Error("cRadioButton.fGetGroup() " + pName() + " has no parent wrapper");
  return parent->fGetChildList<cRadioButton>(pPrefix());
}

void cRadioButton::pSelected(bool v) {
  if (v == pSelected()) return;
  if (v)
    for (cRadioButton* other : fGetGroup()) other->pSelected(false);
  cButton::pSelected(v);
  pCursor(cSys::fGetDefinition(v ? UI_CursorArrow : UI_CursorHand));
}

cRadioButton* cRadioButton::fGetSelected() const {
  for (cRadioButton* b : fGetGroup())
    if (b->pSelected()) return b;
  return nullptr;
}

bool cRadioButton::fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  if (vSignal == Signal_Click && vTarget == this) {
    // The selected button's click changes nothing and goes no further.
    if (pSelected()) return false;
    pSelected(true);
    cSys::fDispatch(this, Signal_Change, {}, true);
    return true;
  }
  return cButton::fOnSignal(vTarget, vSignal, vData);
}
