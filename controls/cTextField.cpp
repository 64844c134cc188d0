// Text fields: the artwork's editing settings kept for enabling, and the caret for a point.
#include "cTextField.h"

#include "Error.h"

// Wraps a text element, remembering whether the artwork made it editable and selectable so that
// disabling can switch both off and enabling can restore them. Construction also stops wheel
// scrolling and grows a field too low for its text. The remaining methods pass formats and
// character geometry through to the element, and the caret lookup builds on them.
cTextField::cTextField(const ElementPtr& vElement) : cDisplayObject(vElement) {
  if (mPeer->kind() != ElementKind::Text)
    throw Error("cTextField() " + mPeer->name() + " is not a text element");
  xType = mPeer->editable() ? Type_Input : Type_Dynamic;
  xSelectable = mPeer->selectable();
  mPeer->setMouseWheelEnabled(false);
  // Only ever grows the field: text 20 high in a field of 18 makes it 24, while a field of 30
  // stays as it is.
  if (mPeer->height() < mPeer->textHeight() + 4) mPeer->setHeight(mPeer->textHeight() + 4);
  // Text set later keeps the artwork's style.
  if (mPeer->textLength() > 0) mPeer->setDefaultTextFormat(mPeer->textFormat(-1, -1));
}

void cTextField::pEnabled(bool v) {
  if (v == pEnabled()) return;
  // Enabling does not make a dynamic field editable; only an input field gets typing back.
  mPeer->setEditable(v && xType == Type_Input);
  mPeer->setSelectable(v && xSelectable);
  cDisplayObject::pEnabled(v);
}

void cTextField::pSelectable(bool v) {
  xSelectable = v;
  mPeer->setSelectable(v && pEnabled());
}

TextFormat cTextField::fGetTextFormat(int vBegin, int vEnd) const {
  return mPeer->textFormat(vBegin, vEnd);
}

void cTextField::fSetTextFormat(const TextFormat& vTextFormat, int vBegin, int vEnd) {
  mPeer->setTextFormat(vTextFormat, vBegin, vEnd);
}

unsigned cTextField::fGetTextColor(int vBegin, int vEnd) const {
  // Falls back on the element's own text colour when the format of the range carries none.
  return fGetTextFormat(vBegin, vEnd).color.value_or(mPeer->textColor());
}

void cTextField::fSetTextColor(unsigned vColor, int vBegin, int vEnd) {
  TextFormat f;
  f.color = vColor;
  fSetTextFormat(f, vBegin, vEnd);
}

std::optional<Rect> cTextField::fGetCharBoundaries(int vIndex) const {
  return mPeer->charBoundaries(vIndex);
}

std::optional<Rect> cTextField::fGetTextBoundaries(int vBegin, int vEnd) const {
  auto a = fGetCharBoundaries(vBegin), b = fGetCharBoundaries(vEnd);
  // If only one of the two characters has a rectangle, that one is the result; if neither has, the
  // result is empty.
  if (!a || !b) return a ? a : b;
  return a->united(*b);
}

int cTextField::fGetCharIndexAtPos(Point vPos) const {
  return mPeer->charIndexAtPoint(vPos);
}

int cTextField::fGetCaretIndexAtPos(Point vPos) const {
  const int i = fGetCharIndexAtPos(vPos);
  if (i >= 0) {
    auto r = fGetCharBoundaries(i);
    // Past the middle of the character the caret goes after it: for one at x 10 and 8 wide, a
    // point at 15 is 5 from the left and 3 from the right, giving i + 1.
    if (r && r->contains(vPos) && vPos.x - r->x > r->x + r->width - vPos.x) return i + 1;
    return i;
  }
  const int lines = mPeer->numLines();
  if (lines <= 0) return 0;
  // The last line is the default, so a point below all the text lands there. Otherwise the first
  // line whose bottom edge is not above the point is taken.
  int line = lines - 1;
  for (int n = 0; n < lines - 1; ++n) {
    auto r = fGetCharBoundaries(mPeer->lineOffset(n));
    if (r && r->y + r->height >= vPos.y) {
      line = n;
      break;
    }
  }
  const int j = mPeer->lineOffset(line);
  auto r = fGetCharBoundaries(j);
  if (!r || vPos.y <= r->y || vPos.x <= r->x) return j;
  return j + mPeer->lineLength(line);
}
