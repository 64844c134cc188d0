// Carousel: the ellipse layout and the spin timer.
#include "cCarousel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cSprite.h"

// Places a container's items around an ellipse inside the base and turns them by one shared angle.
// Setting the angle, a spin step and an item coming or going only invalidate; fRender then works
// out each position and scale afresh from that angle. The spin is a timer whose signal comes back
// to fOnSignal, which advances the angle through the same setter that callers use.
cCarousel::cCarousel(const ElementPtr& vElement) : cMovieClip(vElement) {
  xBase = fGetChild("xBase").element();
  ElementPtr box = cSys::fNewElement(ElementKind::Container);
  box->setName("xContainer");
  xContainer = new cSprite(box);
  fAddChild(xContainer);
}

void cCarousel::fDtor() {
  cSys::fEndTimer(this, Signal_Loop);
  cMovieClip::fDtor();
}

cSprite* cCarousel::pContainer() const {
  return xContainer.as<cSprite>();
}

void cCarousel::pAngle(std::int64_t v) {
  // The remainder keeps the sign in C++, so 360 is added and a second remainder taken: -30 becomes
  // 330.
  const auto angle = static_cast<std::uint32_t>(((v % 360) + 360) % 360);
  if (angle == xAngle) return;
  xAngle = angle;
  fInvalidate();
}

void cCarousel::pSpeed(std::int32_t v) {
  // Whole turns count as standing still: 720 becomes 0 and ends the timer, while -400 becomes -40.
  xSpeed = v % 360;
  if (xSpeed != 0)
    cSys::fStartTimer(this, Signal_Loop, Delay_Spin, 0);
  else
    cSys::fEndTimer(this, Signal_Loop);
}

bool cCarousel::fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  if (vSignal == Signal_Added || vSignal == Signal_Removed) {
    const ElementPtr e = vData.asElement();
    if (e && xContainer.element()->contains(e.get())) fInvalidate();
    return cMovieClip::fOnSignal(vTarget, vSignal, vData);
  }
  if (vSignal == Signal_MouseOver || vSignal == Signal_MouseOut || vSignal == Signal_MouseDown ||
      vSignal == Signal_MouseUp)
    return true;
  if (vSignal == Signal_Loop && vTarget == this) {
    pAngle(static_cast<std::int64_t>(xAngle) + 360 + xSpeed);
    fInvalidate();
    return false;
  }
  return cMovieClip::fOnSignal(vTarget, vSignal, vData);
}

void cCarousel::fRender() {
  if (pScaleX() != 1 || pScaleY() != 1) {
    xBase->setWidth(xBase->width() * pScaleX());
    xBase->setHeight(xBase->height() * pScaleY());
    pScale({1, 1});
    return;
  }
  const Element& box = *xContainer.element();
  const int n = box.numChildren();
  if (n == 0) return;
  double itemW = 0, itemH = 0;
  for (int i = 0; i < n; ++i) {
    const ElementPtr item = box.childAt(i);
    itemW = std::max(itemW, item->width());
    itemH = std::max(itemH, item->height());
  }
  const double baseW = xBase->width(), baseH = xBase->height();
  const double rx = (baseW - itemW) / 2, ry = (baseH - itemH) / 2;
  for (int i = 0; i < n; ++i) {
    const ElementPtr item = box.childAt(i);
    // With four items at angle 90, item 0 lies at 90 degrees (front) and item 2 at 270 (back).
    const double a = 2 * std::numbers::pi * i / n + xAngle * std::numbers::pi / 180;
    // The sine maps to 1 at the front, 0.75 at the sides and 0.5 at the back.
    const double scale = (1 + std::sin(a)) * 0.25 + 0.5;
    item->setScaleX(scale);
    item->setScaleY(scale);
    item->setX(std::cos(a) * rx + baseW / 2 - item->width() / 2);
    item->setY(std::sin(a) * ry + baseH / 2 - item->height() / 2);
  }
}
