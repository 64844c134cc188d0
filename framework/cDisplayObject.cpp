// Display wrappers: registration, pointer input by enabled state, geometry and deferred drawing.
#include "cDisplayObject.h"

#include <algorithm>
#include <cmath>

#include "Error.h"
#include "cString.h"

namespace {
// Scales within half a hundredth of 1 on both axes are artwork that is unscaled to the eye.
double snapped(double vScale) {
  // Rounds to two decimals: 0.996 becomes floor(99.6 + 0.5) / 100 = 1, while 0.98 stays 0.98.
  return std::floor(vScale * 100 + 0.5) / 100;
}
}  // namespace

cDisplayObject::cDisplayObject(const ElementPtr& vElement) : mPeer(vElement) {
  // The check comes before the first use of the peer and before registration, so a failed
  // construction leaves no entry for this object.
  if (!mPeer) throw Error("cDisplayObject() no element");
  // Keeps the element's own mouse setting apart from xEnabled, so that enabling the wrapper later
  // does not switch on input the element never had.
  xMouseEnabled = mPeer->isInteractive() && mPeer->mouseEnabled();
  xCursor = cSys::fGetDefinition(UI_CursorArrow);
  cSys::fAddObject(this, mPeer);
  // Both axes must round to 1. If only one does, neither scale is touched, so a deliberate stretch
  // along one axis keeps its exact values.
  if (snapped(mPeer->scaleX()) == 1 && snapped(mPeer->scaleY()) == 1) {
    mPeer->setScaleX(1);
    mPeer->setScaleY(1);
  }
  // Every wrapper draws once after it has been built.
  fInvalidate();
}

void cDisplayObject::fDtor() {
  cSys::fRemoveObject(this, mPeer);
  cObject::fDtor();
}

bool cDisplayObject::fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  if (vSignal == Signal_MouseMove) {
    // Only the element under the pointer sets the cursor; its ancestors see another target.
    if (vTarget == this) cSys::fSetCursor(xCursor);
    // Returning true lets the ancestors see the move as well.
    return true;
  }
  if (vSignal == Signal_Render) {
    // The mark is cleared before fRender, so a change made inside it draws again.
    xInvalidated = false;
    fRender();
    return false;
  }
  // These signals climb to the parent's wrapper unless a subclass stops them. Pointers suffice
  // because the constants in cBase live as long as the program.
  static const std::string* const kTravelling[] = {
      &Signal_Added,   &Signal_Removed, &Signal_MouseOver, &Signal_MouseOut, &Signal_MouseDown,
      &Signal_MouseUp, &Signal_Click,   &Signal_FocusIn,   &Signal_FocusOut, &Signal_KeyDown,
      &Signal_KeyUp,   &Signal_Change,  &Signal_Scroll};
  for (const auto* s : kTravelling)
    if (vSignal == *s) return true;
  // Signals not named above, such as Resize or Idle, end here, since cObject returns false.
  return cObject::fOnSignal(vTarget, vSignal, vData);
}

bool cDisplayObject::fSetNumber(const std::string& vProperty, double vValue) {
  // Each name goes through the ordinary setter, so a transition follows the same rules as a direct
  // call: pScaleX asks for a redraw, pX does not.
  if (vProperty == "pX")
    pX(vValue);
  else if (vProperty == "pY")
    pY(vValue);
  else if (vProperty == "pAlpha")
    pAlpha(vValue);
  else if (vProperty == "pRotation")
    pRotation(vValue);
  else if (vProperty == "pRotationY")
    pRotationY(vValue);
  else if (vProperty == "pScaleX")
    pScaleX(vValue);
  else if (vProperty == "pScaleY")
    pScaleY(vValue);
  else if (vProperty == "pW")
    pW(vValue);
  else if (vProperty == "pH")
    pH(vValue);
  else
    return cObject::fSetNumber(vProperty, vValue);
  // Reached only when a name matched; an unknown name has already left with the answer of cObject,
  // which is false.
  return true;
}

void cDisplayObject::pEnabled(bool v) {
  if (v == xEnabled) return;
  xEnabled = v;
  // The peer takes input only while both flags are true. Disabling does not change xMouseEnabled,
  // so enabling again restores the earlier choice.
  mPeer->setMouseEnabled(xEnabled && xMouseEnabled);
  fInvalidate();
}

void cDisplayObject::pMouseEnabled(bool v) {
  if (v == xMouseEnabled) return;
  xMouseEnabled = v;
  // While the wrapper is disabled this still passes false to the peer; the new choice takes effect
  // at the next pEnabled(true).
  mPeer->setMouseEnabled(xEnabled && xMouseEnabled);
}

std::optional<std::string> cDisplayObject::pPrefix() const {
  if (!mPeer->hasName()) return std::nullopt;
  return cString::fPrefix(mPeer->name());
}

std::optional<std::string> cDisplayObject::pSuffix() const {
  if (!mPeer->hasName()) return std::nullopt;
  return cString::fSuffix(mPeer->name());
}

void cDisplayObject::pPos(Point v) {
  mPeer->setX(v.x);
  mPeer->setY(v.y);
}

void cDisplayObject::pColor(std::int32_t v) {
  // Starts from the current transform so that its opacity survives. Zero multipliers remove the
  // drawn colours and the offsets replace them: 0xFF8000 gives 255, 128 and 0.
  ColorTransform t = mPeer->colorTransform();
  t.redMultiplier = t.greenMultiplier = t.blueMultiplier = 0;
  t.redOffset = (v >> 16) & 0xFF;
  t.greenOffset = (v >> 8) & 0xFF;
  t.blueOffset = v & 0xFF;
  mPeer->setColorTransform(t);
}

void cDisplayObject::pBrightness(double v) {
  v = std::clamp(v, -1.0, 1.0);
  // Starts from a fresh transform, so a colour set earlier by pColor is replaced, not mixed in.
  ColorTransform t;
  // At 0.5 the multipliers are 0.5 and the offsets 127.5, so a channel of 200 becomes 227.5. At
  // -0.5 the offsets are 0 and it becomes 100.
  t.redMultiplier = t.greenMultiplier = t.blueMultiplier = 1 - std::abs(v);
  t.redOffset = t.greenOffset = t.blueOffset = v > 0 ? 255 * v : 0;
  mPeer->setColorTransform(t);
}

void cDisplayObject::pW(double v) {
  if (v == pW()) return;
  mPeer->setWidth(v);
  fInvalidate();
}

void cDisplayObject::pH(double v) {
  if (v == pH()) return;
  mPeer->setHeight(v);
  fInvalidate();
}

void cDisplayObject::pSize(Point v) {
  if (v == pSize()) return;
  mPeer->setWidth(v.x);
  mPeer->setHeight(v.y);
  fInvalidate();
}

void cDisplayObject::pBounds(const Rect& v) {
  // Any of the four values may differ, so unlike pPos a mere move also asks for a redraw here.
  if (v == pBounds()) return;
  pPos({v.x, v.y});
  mPeer->setWidth(v.width);
  mPeer->setHeight(v.height);
  fInvalidate();
}

void cDisplayObject::pScaleX(double v) {
  if (v == pScaleX()) return;
  mPeer->setScaleX(v);
  fInvalidate();
}

void cDisplayObject::pScaleY(double v) {
  if (v == pScaleY()) return;
  mPeer->setScaleY(v);
  fInvalidate();
}

void cDisplayObject::pScale(Point v) {
  if (v == pScale()) return;
  mPeer->setScaleX(v.x);
  mPeer->setScaleY(v.y);
  fInvalidate();
}

Handle cDisplayObject::pParent() const {
  Element* parent = mPeer->parent();
  // parent() gives a bare pointer; shared_from_this turns it into a shared one, so the Handle
  // keeps the parent alive while it is held.
  return parent ? Handle(parent->shared_from_this()) : Handle();
}

int cDisplayObject::pIndex() const {
  Element* parent = mPeer->parent();
  return parent ? parent->childIndex(mPeer.get()) : -1;
}

void cDisplayObject::pIndex(int v) {
  if (Element* parent = mPeer->parent()) parent->setChildIndex(mPeer.get(), v);
}

bool cDisplayObject::fHitTestPos(std::optional<Point> vPos, bool vUseShape) const {
  return mPeer->hitTest(vPos ? *vPos : cSys::pMousePos(), vUseShape);
}

void cDisplayObject::fRaiseToTop() {
  if (Element* parent = mPeer->parent()) parent->setChildIndex(mPeer.get(), -1);
}

void cDisplayObject::fRaiseToTop(const std::vector<Handle>& vList) {
  Element* parent = mPeer->parent();
  if (!parent) return;
  // Empty handles and elements under another parent are skipped. If nothing remains, top stays -1
  // and the element does not move. From index 1 with siblings at 2 and 3 it moves to 3; from index
  // 5 it stays.
  int top = -1;
  for (const auto& h : vList)
    if (h && h.element()->parent() == parent)
      top = std::max(top, parent->childIndex(h.element().get()));
  // Moving down to the highest sibling would slide that sibling above this element: an
  // element that already covers them all stays where it is.
  if (top > pIndex()) parent->setChildIndex(mPeer.get(), top);
}

// The mark folds many changes into one queued signal. It is cleared only in fOnSignal, so a
// subclass that overrides fOnSignal must pass Render on, or later calls here return without asking
// for a drawing.
void cDisplayObject::fInvalidate() {
  if (xInvalidated) return;
  xInvalidated = true;
  cSys::fDispatch(this, Signal_Render, {}, true);
}
