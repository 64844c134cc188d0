// Buttons: one pointer target with a hand cursor, a caption filled in from the name, and the
// state (up, over, down, disabled, each also selected) shown by stopping a clip at one of eight
// frames.
#pragma once

#include <string>

#include "cMovieClip.h"

class cButton : public cMovieClip {
 public:
  // State frames; the selected ones are these plus Frame_Selected.
  static constexpr int Frame_Up = 1;
  static constexpr int Frame_Over = 2;
  static constexpr int Frame_Down = 3;
  static constexpr int Frame_Disabled = 4;
  static constexpr int Frame_Selected = 4;

  explicit cButton(const ElementPtr& vElement);

  // The caption; a button without "xText" reads "" and ignores writes.
  std::string pText() const;
  void pText(const std::string& v);
  bool pSelected() const { return xSelected; }
  virtual void pSelected(bool v);

  // The frame the state shows (1 to 8), from the enabled and selected states and the runtime's
  // pointer.
  int fStateFrame() const;

  bool fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override;

 protected:
  void fRender() override;
  // Raises "Click" on the button at the press (hot spots, repeating push buttons). The ordinary
  // click the runtime raises at the release of that same press is then held back: one click per
  // press.
  void fClickAtPress();

  ElementPtr xBase;
  ElementPtr xIcon;
  ElementPtr xText;

 private:
  void fitBaseToCaption();
  void layoutCaption();
  // Whether vSignal is the runtime's click at the release of a press that already clicked.
  bool isReleaseClick(cObject* vTarget, const std::string& vSignal) const;

  bool xSelected = false;
  bool xClickedAtPress = false;
};
