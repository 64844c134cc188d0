// Text fields: a text element's editing and selection as the artwork set them (switched off
// while disabled), a height that fits the text, and its text, formats and character geometry.
#pragma once

#include <optional>
#include <string>

#include "cDisplayObject.h"

class cTextField : public cDisplayObject {
 public:
  static inline const std::string Type_Input = "input";
  static inline const std::string Type_Dynamic = "dynamic";

  explicit cTextField(const ElementPtr& vElement);

  using cDisplayObject::pEnabled;
  // Disabled, the field neither takes typing nor selection; enabled, it has the artwork's again.
  void pEnabled(bool v) override;

  std::string pText() const { return mPeer->text(); }
  void pText(const std::string& v) { mPeer->setText(v); }
  std::string pHtmlText() const { return mPeer->htmlText(); }
  void pHtmlText(const std::string& v) { mPeer->setHtmlText(v); }
  double pTextWidth() const { return mPeer->textWidth(); }
  double pTextHeight() const { return mPeer->textHeight(); }
  Point pTextSize() const { return {pTextWidth(), pTextHeight()}; }

  bool pWordWrap() const { return mPeer->wordWrap(); }
  void pWordWrap(bool v) { mPeer->setWordWrap(v); }
  unsigned pTextColor() const { return mPeer->textColor(); }
  void pTextColor(unsigned v) { mPeer->setTextColor(v); }
  bool pBackground() const { return mPeer->background(); }
  void pBackground(bool v) { mPeer->setBackground(v); }
  unsigned pBackgroundColor() const { return mPeer->backgroundColor(); }
  void pBackgroundColor(unsigned v) { mPeer->setBackgroundColor(v); }
  bool pBorder() const { return mPeer->border(); }
  void pBorder(bool v) { mPeer->setBorder(v); }
  unsigned pBorderColor() const { return mPeer->borderColor(); }
  void pBorderColor(unsigned v) { mPeer->setBorderColor(v); }
  TextFormat pDefaultTextFormat() const { return mPeer->defaultTextFormat(); }
  void pDefaultTextFormat(const TextFormat& v) { mPeer->setDefaultTextFormat(v); }
  bool pMouseWheelEnabled() const { return mPeer->mouseWheelEnabled(); }
  void pMouseWheelEnabled(bool v) { mPeer->setMouseWheelEnabled(v); }
  // 0 is no limit.
  int pMaxChars() const { return mPeer->maxChars(); }
  void pMaxChars(int v) { mPeer->setMaxChars(v); }
  // The characters the user may type ("A-Z a-z"); "" for all.
  std::string pRestrict() const { return mPeer->restrict(); }
  void pRestrict(const std::string& v) { mPeer->setRestrict(v); }
  bool pDisplayAsPassword() const { return mPeer->displayAsPassword(); }
  void pDisplayAsPassword(bool v) { mPeer->setDisplayAsPassword(v); }
  const std::string& pType() const { return xType; }
  bool pSelectable() const { return xSelectable; }
  // The element is selectable while the value is true and the field is enabled.
  void pSelectable(bool v);

  // Character positions count grapheme clusters, as the element does; -1, -1 is the whole text.
  TextFormat fGetTextFormat(int vBegin = -1, int vEnd = -1) const;
  void fSetTextFormat(const TextFormat& vTextFormat, int vBegin = -1, int vEnd = -1);
  unsigned fGetTextColor(int vBegin = -1, int vEnd = -1) const;
  void fSetTextColor(unsigned vColor, int vBegin = -1, int vEnd = -1);
  // In the element's coordinates; empty when there is no such character.
  std::optional<Rect> fGetCharBoundaries(int vIndex) const;
  // The smallest rectangle holding characters vBegin and vEnd.
  std::optional<Rect> fGetTextBoundaries(int vBegin, int vEnd) const;
  int fGetCharIndexAtPos(Point vPos) const;
  // Where a caret goes for a point: before or after the character under it, or at the start or
  // end of the line the point is level with.
  int fGetCaretIndexAtPos(Point vPos) const;

 private:
  std::string xType;
  bool xSelectable = false;
};
