// Scroll views: a viewport with a background, up to two scroll bars and a content clip. Sizes
// the visible area, shows the bars that are needed and moves the content's window when a bar
// scrolls.
#pragma once

#include <string>

#include "Handle.h"
#include "cMovieClip.h"

class cScrollBar;

class cScrollView : public cMovieClip {
 public:
  static inline const std::string ScrollPolicy_Auto = "Auto";
  static inline const std::string ScrollPolicy_On = "On";
  static inline const std::string ScrollPolicy_Off = "Off";

  explicit cScrollView(const ElementPtr& vElement);

  // The content clip, "mcContent" of the view, or of the scroll view itself without one.
  Handle pContent() const { return xContent; }
  // Moves vContent into the view at (0, 0); the old content leaves it with its wrappers kept.
  void pContent(const Handle& vContent);
  cScrollBar* pHScrollBar() const;
  cScrollBar* pVScrollBar() const;
  const std::string& pScrollPolicy() const { return xScrollPolicy; }
  void pScrollPolicy(const std::string& v);
  // (horizontal, vertical); 0 for a missing bar.
  Point pScrollSize() const;
  Point pScrollPos() const;
  void pScrollPos(Point v);
  // The visible area as last laid out.
  Point pViewSize() const { return mViewSize; }

  bool fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override;

 protected:
  void fRender() override;

  Point mViewSize;

 private:
  bool bakeScale();
  void measureContent();
  // The area, the bars' visibility, sizes and lengths.
  void layoutBars();
  // The content's window as the visible bars' positions give it.
  Rect window() const;
  // The element whose scroll rectangle is the window: the view, or the content without one.
  ElementPtr windowed() const;

  ElementPtr xBase;
  ElementPtr xFg;
  Handle xHScrollBar, xVScrollBar;
  Handle xView;
  Handle xContent;
  Point xContentSize;
  std::string xScrollPolicy = ScrollPolicy_Auto;
};
