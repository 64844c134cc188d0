// Scroll bars: parts, orientation, thumb and marker layout, paging, arrows and thumb drags.
#include "cScrollBar.h"

#include <cmath>

#include "cHotSpot.h"
#include "cPushButton.h"

namespace {
// Turns clicks on a track and arrows, and drags of a thumb, into a whole-number scroll position.
// fOnSignal works out the new position and hands it to move, which stores it through pScrollPos
// and raises "Scroll" if it changed; the public setters store without raising it. A changed
// position or size marks the bar for redrawing, and fRender then places the thumb, the markers and
// the content's window from the stored values.
double roundHalfUp(double v) {
  return std::floor(v + 0.5);
}
}  // namespace

cScrollBar::cScrollBar(const ElementPtr& vElement) : cMovieClip(vElement) {
  if (auto e = fGetChild("xTrack", false).element()) xTrack = new cPushButton(e);
  // A track makes the thumb compulsory, no track makes the arrows compulsory, and a decrease arrow
  // needs its increase arrow.
  if (auto e = fGetChild("xThumb", static_cast<bool>(xTrack)).element()) xThumb = new cHotSpot(e);
  if (auto e = fGetChild("xDec", !xTrack).element()) xDec = new cPushButton(e);
  if (xDec) xInc = new cPushButton(fGetChild("xInc").element());
  // Markers are numbered from 0 without gaps: the first missing number ends the search, so a later
  // one is not picked up.
  for (int i = 0;; ++i) {
    ElementPtr tick = fGetChild("xMarker_" + std::to_string(i), false).element();
    if (!tick) break;
    tick->setMouseEnabled(false);
    tick->setMouseChildren(false);
    xMarkers.push_back(tick);
  }
  // A square track counts as vertical. Without a track, the arrows decide by the larger of their
  // two offsets, and equal offsets mean horizontal.
  if (xTrack) {
    const ElementPtr& t = xTrack.element();
    xScrollType = t->height() >= t->width() ? ScrollType_Vert : ScrollType_Horz;
  } else {
    const ElementPtr &d = xDec.element(), &i = xInc.element();
    xScrollType = i->y() - d->y() > i->x() - d->x() ? ScrollType_Vert : ScrollType_Horz;
  }
  pScrollSize(100);
  // A delay above 0 is what switches on repeating in cPushButton, so a held track or arrow keeps
  // clicking and the bar keeps moving.
  for (cPushButton* b : {pTrack(), pDec(), pInc()})
    if (b) b->pRepeatDelay(Delay_Repeat);
}

cPushButton* cScrollBar::pTrack() const {
  return xTrack.as<cPushButton>();
}
cHotSpot* cScrollBar::pThumb() const {
  return xThumb.as<cHotSpot>();
}
cPushButton* cScrollBar::pDec() const {
  return xDec.as<cPushButton>();
}
cPushButton* cScrollBar::pInc() const {
  return xInc.as<cPushButton>();
}

void cScrollBar::pScrollSize(std::int32_t v) {
  if (v == xScrollSize) return;
  xScrollSize = v;
  // Setting the position again pulls it into the new range: at position 80, shrinking the size
  // from 100 to 50 leaves 50.
  pScrollPos(xScrollPos);
  fInvalidate();
}

void cScrollBar::pScrollPos(double v) {
  const double top = xScrollSize < 0 ? 0 : xScrollSize;
  const auto pos = static_cast<std::int32_t>(std::clamp(std::trunc(v), 0.0, top));
  if (pos == xScrollPos) return;
  xScrollPos = pos;
  fInvalidate();
}

void cScrollBar::pMarkerList(const std::optional<std::vector<double>>& v) {
  xMarkerList = v;
  fInvalidate();
}

void cScrollBar::pContent(const Handle& v) {
  xContent = v;
  if (!v) return;
  const Element& c = *v.element();
  // Negative when the content is shorter than the bar; the position is then held at 0 and the
  // thumb hidden. A fractional excess is rounded up so that the content's last part can be
  // reached.
  const double excess = vertical() ? c.height() - pH() : c.width() - pW();
  pScrollSize(static_cast<std::int32_t>(std::ceil(excess)));
}

double cScrollBar::along(const cMovieClip& vPart) const {
  return vertical() ? vPart.pY() : vPart.pX();
}

double cScrollBar::lengthOf(const cMovieClip& vPart) const {
  return vertical() ? vPart.pH() : vPart.pW();
}

double cScrollBar::pointer() const {
  return vertical() ? pMousePos().y : pMousePos().x;
}

double cScrollBar::travel() const {
  return lengthOf(*pTrack()) - lengthOf(*pThumb());
}

bool cScrollBar::fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  if (vSignal == Signal_MouseDown && xTrack && vTarget == pTrack()) {
    // Remembers which side of the thumb was pressed, for the clicks that repeat while the track is
    // held.
    xScrollDir = pointer() < along(*pThumb()) ? -1 : 1;
    return cMovieClip::fOnSignal(vTarget, vSignal, vData);
  }
  if (vSignal == Signal_Click) {
    if (xTrack && vTarget == pTrack())
      clickTrack();
    else if (xThumb && vTarget == pThumb())
      cSys::fStartDrag(this, Signal_Drag, Signal_Drop, pThumb()->pCursor(), pThumb());
    else if (xDec && vTarget == pDec())
      move(xScrollPos - xLineDelta);
    else if (xInc && vTarget == pInc())
      move(xScrollPos + xLineDelta);
    // Every click stops at the bar; its "Scroll" tells the module what happened.
    return false;
  }
  if (vSignal == Signal_Drag && vTarget == this) {
    if (xThumb && travel() > 0) {
      const double moved = vertical() ? cSys::pDragOldPos().y + cSys::pDragOffset().y
                                      : cSys::pDragOldPos().x + cSys::pDragOffset().x;
      // Inverse of placeThumb: with size 100 and travel 160, a thumb dragged 80 past the track's
      // start gives 50. Rounding comes first because pScrollPos cuts fractions off, which would
      // turn 49.7 into 49.
      move(roundHalfUp((moved - along(*pTrack())) * xScrollSize / travel()));
    }
    return false;
  }
  // The end of a drag raises "Scroll" even when the position has not changed since the last one.
  if (vSignal == Signal_Drop && vTarget == this) {
    cSys::fDispatch(this, Signal_Scroll);
    return false;
  }
  return cMovieClip::fOnSignal(vTarget, vSignal, vData);
}

void cScrollBar::clickTrack() {
  if (!xThumb) return;
  const double thumb = along(*pThumb());
  // A jump puts the thumb's start, not its centre, at the pointer. Paging goes on only while the
  // pointer is still beyond the thumb on the pressed side, so a held track stops once the thumb
  // reaches the pointer instead of swinging back and forth.
  if (xTrackDelta == -1) {
    if (travel() > 0)
      move(std::clamp(pointer() - along(*pTrack()), 0.0, travel()) * xScrollSize / travel());
  } else if (xScrollDir == -1 && pointer() < thumb) {
    move(xScrollPos - xTrackDelta);
  } else if (xScrollDir == 1 && pointer() > thumb + lengthOf(*pThumb())) {
    move(xScrollPos + xTrackDelta);
  }
}

void cScrollBar::move(double vPos) {
  const std::int32_t before = xScrollPos;
  pScrollPos(vPos);
  // Compared after clamping, so a step past either end raises nothing.
  if (xScrollPos != before) cSys::fDispatch(this, Signal_Scroll);
}

void cScrollBar::fRender() {
  if (bakeScale()) return;
  placeThumb();
  placeMarkers();
  scrollContent();
}

// Turns a stretch of the bar into new part positions and lengths, so that the arrows are not
// distorted. An increase arrow at y 180 and 20 high, scaled by 1.5, goes to 200 * 1.5 - 20 = 280,
// and a track starting at 20 becomes 260 long. Scale across the bar's axis is dropped.
bool cScrollBar::bakeScale() {
  if (pScaleX() == 1 && pScaleY() == 1) return false;
  const double scale = vertical() ? pScaleY() : pScaleX();
  cPushButton* track = pTrack();
  if (cPushButton* inc = pInc()) {
    // The increase arrow keeps its size and moves to where the stretched bar ends.
    if (vertical())
      inc->pY((inc->pY() + inc->pH()) * scale - inc->pH());
    else
      inc->pX((inc->pX() + inc->pW()) * scale - inc->pW());
    if (track) {
      if (vertical())
        track->pH(inc->pY() - track->pY());
      else
        track->pW(inc->pX() - track->pX());
    }
  } else if (track) {
    if (vertical())
      track->pH(track->pH() * scale);
    else
      track->pW(track->pW() * scale);
  }
  // Without this reset every render would stretch the parts again and never get to the layout.
  pScale({1, 1});
  return true;
}

void cScrollBar::placeThumb() {
  cHotSpot* thumb = pThumb();
  if (!xTrack || !thumb) return;
  const double start = along(*pTrack());
  // Size 0 is handled apart to avoid dividing by it. With the track at 20, travel 160 and position
  // 25 of 100, the thumb goes to 60.
  const double at =
      xScrollSize == 0 ? start : roundHalfUp(start + xScrollPos * travel() / xScrollSize);
  if (vertical())
    thumb->pY(at);
  else
    thumb->pX(at);
  thumb->pVisible(xScrollSize > 0);
}

void cScrollBar::placeMarkers() {
  // Ticks beyond the end of the list are hidden, and values beyond the last tick are not drawn.
  const bool laidOut = xTrack && xThumb && xMarkerList && xScrollSize > 0;
  for (std::size_t i = 0; i < xMarkers.size(); ++i) {
    const ElementPtr& tick = xMarkers[i];
    const bool shown = laidOut && i < xMarkerList->size();
    tick->setVisible(shown);
    if (!shown) continue;
    // On the track, level with the thumb's centre at that position.
    const double at =
        along(*pTrack()) + (*xMarkerList)[i] * travel() / xScrollSize + lengthOf(*pThumb()) / 2;
    if (vertical())
      tick->setY(at);
    else
      tick->setX(at);
  }
}

void cScrollBar::scrollContent() {
  if (!xContent) return;
  const ElementPtr& c = xContent.element();
  // The window keeps its extent across the bar's axis, taken from the present rectangle or else
  // from the content's full size; only the bar's own axis is replaced.
  Rect r = c->scrollRect().value_or(Rect{0, 0, c->width(), c->height()});
  if (vertical()) {
    r.y = xScrollPos;
    r.height = pH();
  } else {
    r.x = xScrollPos;
    r.width = pW();
  }
  c->setScrollRect(r);
}
