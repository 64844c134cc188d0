// Radio buttons: one selected button per group of siblings with the same prefix.
#pragma once

#include <string>
#include <vector>

#include "cButton.h"

class cRadioButton : public cButton {
 public:
  explicit cRadioButton(const ElementPtr& vElement);

  using cButton::pSelected;
  // Selecting unselects the rest of the group first; a selected button shows the arrow cursor.
  void pSelected(bool v) override;
  // The first selected button of the group in child order, or null.
  cRadioButton* fGetSelected() const;
  // The radio buttons among the parent's children whose names begin with this one's prefix
  // ("rbOption" for "rbOption_2"), this one included. The parent must have a wrapper.
  std::vector<cRadioButton*> fGetGroup() const;

  bool fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override;
};
