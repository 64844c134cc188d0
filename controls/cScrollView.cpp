// Scroll views: scale baking, the visible area, which bars show, and the content window.
#include "cScrollView.h"

#include <cmath>

#include "Error.h"
#include "cScrollBar.h"

// Shows a window of the content inside a background and keeps it in step with up to two scroll
// bars. Setters mark the view for redrawing; fRender then measures the content, lays out the bars
// and applies the window as a scroll rectangle. When a bar raises "Scroll", fOnSignal moves the
// window at once, without a new layout, and raises the view's own "Scroll". The bars hold the
// scroll position; the view has no copy of it.
cScrollView::cScrollView(const ElementPtr& vElement) : cMovieClip(vElement) {
  xBase = fGetChild("xBase").element();
  xFg = fGetChild("xFg", false).element();
  if (auto e = fGetChild("xHScrollBar", false).element()) xHScrollBar = new cScrollBar(e);
  if (auto e = fGetChild("xVScrollBar", false).element()) xVScrollBar = new cScrollBar(e);
  if (auto e = fGetChild("xView", false).element()) xView = new cMovieClip(e);
  if (auto* view = xView.as<cMovieClip>()) {
    xContent = view->fGetChild("mcContent", false);
  } else {
    // Here the content itself carries the scroll rectangle, so it is measured once, before any is
    // set by this class; fRender measures again only when there is an xView.
    xContent = fGetChild("mcContent", false);
    measureContent();
  }
}

cScrollBar* cScrollView::pHScrollBar() const {
  return xHScrollBar.as<cScrollBar>();
}

cScrollBar* cScrollView::pVScrollBar() const {
  return xVScrollBar.as<cScrollBar>();
}

void cScrollView::pContent(const Handle& vContent) {
  auto* view = xView.as<cMovieClip>();
  if (!view) throw Error("cScrollView.pContent no xView");
  if (vContent == xContent) return;
  // The old content is removed only if it is still a child of the view, since it may have been
  // moved elsewhere meanwhile.
  if (xContent && xContent.element()->parent() == view->pPeer().get())
    view->fRemoveChild(xContent, true);
  // An empty handle just leaves the view without content.
  xContent = vContent;
  if (xContent) {
    view->fAddChild(xContent);
    xContent.element()->setX(0);
    xContent.element()->setY(0);
  }
  pScrollPos({0, 0});
  fInvalidate();
}

void cScrollView::pScrollPolicy(const std::string& v) {
  if (v == xScrollPolicy) return;
  xScrollPolicy = v;
  fInvalidate();
}

Point cScrollView::pScrollSize() const {
  return {pHScrollBar() ? static_cast<double>(pHScrollBar()->pScrollSize()) : 0,
          pVScrollBar() ? static_cast<double>(pVScrollBar()->pScrollSize()) : 0};
}

Point cScrollView::pScrollPos() const {
  return {pHScrollBar() ? static_cast<double>(pHScrollBar()->pScrollPos()) : 0,
          pVScrollBar() ? static_cast<double>(pVScrollBar()->pScrollPos()) : 0};
}

// Each bar cuts and clamps its own value, and a missing bar ignores its part. No "Scroll" is
// raised; the window follows at the next render.
void cScrollView::pScrollPos(Point v) {
  if (cScrollBar* h = pHScrollBar(); h && h->pScrollPos() != v.x) h->pScrollPos(v.x);
  if (cScrollBar* b = pVScrollBar(); b && b->pScrollPos() != v.y) b->pScrollPos(v.y);
  fInvalidate();
}

bool cScrollView::fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  if (vSignal == Signal_Added) {
    fInvalidate();
    return cMovieClip::fOnSignal(vTarget, vSignal, vData);
  }
  if (vSignal == Signal_Scroll) {
    if ((xHScrollBar && vTarget == pHScrollBar()) || (xVScrollBar && vTarget == pVScrollBar())) {
      const Rect w = window();
      ElementPtr e = windowed();
      // A bar also raises "Scroll" at the end of a drag, when nothing may have moved; comparing
      // windows keeps that from being passed on.
      if (e && e->scrollRect() != w) {
        e->setScrollRect(w);
        cSys::fDispatch(this, Signal_Scroll);
      }
    }
    return true;
  }
  return cMovieClip::fOnSignal(vTarget, vSignal, vData);
}

void cScrollView::measureContent() {
  if (xContent)
    xContentSize = {xContent.element()->width(), xContent.element()->height()};
  else
    xContentSize = {0, 0};
}

ElementPtr cScrollView::windowed() const {
  return xView ? xView.element() : xContent.element();
}

// A hidden bar counts as position 0. The size comes from mViewSize, so layoutBars must have run
// for it to be current.
Rect cScrollView::window() const {
  cScrollBar* h = pHScrollBar();
  cScrollBar* v = pVScrollBar();
  return {h && h->pVisible() ? static_cast<double>(h->pScrollPos()) : 0,
          v && v->pVisible() ? static_cast<double>(v->pScrollPos()) : 0, mViewSize.x, mViewSize.y};
}

void cScrollView::fRender() {
  if (bakeScale()) return;
  if (xView) measureContent();
  layoutBars();
  if (ElementPtr e = windowed()) e->setScrollRect(window());
}

// Gives the stretch to the background and fits the rest to it: the bars keep their thickness, move
// to the right and bottom edges and take the full length. The base must be resized before the
// scale is reset, as its new size is computed from that scale.
bool cScrollView::bakeScale() {
  if (pScaleX() == 1 && pScaleY() == 1) return false;
  xBase->setWidth(xBase->width() * pScaleX());
  xBase->setHeight(xBase->height() * pScaleY());
  pScale({1, 1});
  if (xFg) {
    xFg->setWidth(xBase->width());
    xFg->setHeight(xBase->height());
  }
  if (cScrollBar* v = pVScrollBar()) {
    v->pX(xBase->width() - v->pW());
    v->pH(xBase->height());
  }
  if (cScrollBar* h = pHScrollBar()) {
    h->pY(xBase->height() - h->pH());
    h->pW(xBase->width());
  }
  return true;
}

void cScrollView::layoutBars() {
  cScrollBar* h = pHScrollBar();
  cScrollBar* v = pVScrollBar();
  Point area{xBase->width(), xBase->height()};
  // Decides whether room is set aside for a bar: "On" does so even when the content fits, "Auto"
  // only when it overflows, any other policy not at all.
  auto counts = [&](double vContent, double vArea) {
    return xScrollPolicy == ScrollPolicy_On ||
           (xScrollPolicy == ScrollPolicy_Auto && vContent > vArea);
  };
  if (v && counts(xContentSize.y, area.y)) area.x -= v->pW();
  // Tested against the width left by the vertical bar. With a 200 by 100 base, 195 by 300 content
  // and bars 16 thick, the width drops to 184, so the horizontal bar is needed too and the area
  // becomes 184 by 84.
  if (h && counts(xContentSize.x, area.x)) area.y -= h->pH();
  area = {std::floor(area.x), std::floor(area.y)};
  mViewSize = area;
  // A bar shows exactly when the content exceeds the area along its axis, whatever the policy.
  const bool showV = v && xContentSize.y > area.y;
  const bool showH = h && xContentSize.x > area.x;
  if (v) {
    v->pVisible(showV);
    // Size 0 also takes a hidden bar's position back to 0. In the example above the vertical size
    // is 300 - 84 = 216.
    v->pScrollSize(showV ? static_cast<std::int32_t>(std::ceil(xContentSize.y - area.y)) : 0);
  }
  if (h) {
    h->pVisible(showH);
    h->pScrollSize(showH ? static_cast<std::int32_t>(std::ceil(xContentSize.x - area.x)) : 0);
  }
  // With both showing, each bar stops where the other begins, leaving the corner free.
  if (showV && showH) {
    v->pH(h->pY() - v->pY());
    h->pW(v->pX() - h->pX());
  } else if (showV) {
    v->pH(xBase->height());
  } else if (showH) {
    h->pW(xBase->width());
  }
}
