// Buttons: caption, base fitted to it, scale baking and the eight state frames.
#include "cButton.h"

#include <cmath>

#include "cString.h"

namespace {
// The alignment of a caption's whole text; "" when it has none or its runs differ.
std::string alignOf(const Element& vText) {
  return vText.textFormat(-1, -1).align.value_or("");
}

// Stops an element at vFrame when it has more than one frame; says whether it did.
bool stopIfAnimated(const ElementPtr& vElement, int vFrame) {
  if (!vElement || vElement->totalFrames() <= 1) return false;
  vElement->gotoFrame(vFrame, false);
  return true;
}
}  // namespace

cButton::cButton(const ElementPtr& vElement) : cMovieClip(vElement) {
  // The button's parts take no pointer input, so the button itself is always the target.
  pMouseChildren(false);
  pCursor(cSys::fGetDefinition(UI_CursorHand));
  xBase = fGetChild("xBase", false).element();
  xText = fGetChild("xText", false).element();
  xIcon = fGetChild("xIcon", false).element();
  if (xText && xText->kind() != ElementKind::Text) xText = nullptr;
  if (xText && cString::fIsPrefix(xText->text(), "?")) {
    std::string suffix = pSuffix().value_or("");
    xText->setText(!suffix.empty() ? suffix
                                   : pName().substr(std::min<std::size_t>(2, pName().size())));
  }
  fitBaseToCaption();
}

void cButton::fitBaseToCaption() {
  if (!xBase || !xText || pScaleX() != 1 || pScaleY() != 1) return;
  const std::string align = alignOf(*xText);
  if (align == "left")
    xBase->setWidth(xText->textWidth() + xText->x() + 4 + 1);
  else if (align == "center")
    xBase->setWidth(xText->textWidth() + 2 * xText->x() + 4);
}

std::string cButton::pText() const {
  return xText ? xText->text() : std::string();
}

void cButton::pText(const std::string& v) {
  if (!xText || xText->text() == v) return;
  xText->setText(v);
  fInvalidate();
}

void cButton::pSelected(bool v) {
  if (v == xSelected) return;
  xSelected = v;
  fInvalidate();
}

int cButton::fStateFrame() const {
  int frame = Frame_Disabled;
  if (pEnabled()) {
    if (cSys::pOver() != mPeer)
      frame = Frame_Up;
    else
      frame = cSys::pDown() == mPeer ? Frame_Down : Frame_Over;
  }
  return xSelected ? frame + Frame_Selected : frame;
}

bool cButton::fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  if (vSignal == Signal_MouseOver || vSignal == Signal_MouseOut || vSignal == Signal_MouseDown ||
      vSignal == Signal_MouseUp) {
    // The pointer arriving unpressed ends whatever press clicked before it.
    if (vTarget == this && vSignal == Signal_MouseOver && !cSys::pDown()) xClickedAtPress = false;
    fInvalidate();
  } else if (isReleaseClick(vTarget, vSignal)) {
    xClickedAtPress = false;
    return false;
  }
  return cMovieClip::fOnSignal(vTarget, vSignal, vData);
}

void cButton::fClickAtPress() {
  xClickedAtPress = true;
  cSys::fDispatch(this, Signal_Click, {}, true);
}

bool cButton::isReleaseClick(cObject* vTarget, const std::string& vSignal) const {
  // The runtime clicks after it has let go of the press, over the pressed button.
  return vSignal == Signal_Click && vTarget == this && xClickedAtPress && !cSys::pDown() &&
         cSys::pOver() == mPeer;
}

void cButton::fRender() {
  if (xBase && (pScaleX() != 1 || pScaleY() != 1)) {
    // The artwork stretched the button: the base takes the stretch and the button draws again
    // at scale 1, its caption and icon unstretched.
    xBase->setWidth(xBase->width() * pScaleX());
    xBase->setHeight(xBase->height() * pScaleY());
    pScale({1, 1});
    return;
  }
  layoutCaption();
  const int frame = fStateFrame();
  if (!stopIfAnimated(xIcon, frame) && !stopIfAnimated(xBase, frame)) fStop(frame);
}

void cButton::layoutCaption() {
  if (!xBase || !xText) return;
  const std::string align = alignOf(*xText);
  if (align == "left") {
    xText->setWidth(xBase->width() - xText->x() - 1);
    xText->setHeight(xBase->height() - xText->y() - 1);
  } else if (align == "center") {
    xText->setWidth(xBase->width() - 2 * xText->x());
    xText->setY(std::floor((xBase->height() - xText->height()) / 2));
  }
}
