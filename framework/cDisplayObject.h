// The wrapper of one display element (its peer): enabled state and cursor, the element's
// geometry as properties, and one deferred "Render" for any number of changes in a turn.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Element.h"
#include "Geometry.h"
#include "Handle.h"
#include "cObject.h"
#include "cSys.h"

// Wrappers are made with new and owned by the runtime from their constructor on (it registers
// them); they are destroyed through fDtor, never deleted by their users.
//
// Properties are a getter and a setter of the same name (pX() and pX(v)). A subclass that
// extends a setter (pEnabled) brings the getter back into view with a using-declaration.
class cDisplayObject : public cObject {
 public:
  explicit cDisplayObject(const ElementPtr& vElement);

  void fDtor() override;
  bool fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override;
  // The numeric properties a transition can move: pX, pY, pAlpha, pRotation, pRotationY,
  // pScaleX, pScaleY, pW, pH.
  bool fSetNumber(const std::string& vProperty, double vValue) override;

  const ElementPtr& pPeer() const { return mPeer; }

  bool pEnabled() const { return xEnabled; }
  virtual void pEnabled(bool v);
  bool pMouseEnabled() const { return xMouseEnabled; }
  void pMouseEnabled(bool v);
  const Definition& pCursor() const { return xCursor; }
  void pCursor(const Definition& v) { xCursor = v; }

  const std::string& pName() const { return mPeer->name(); }
  void pName(const std::string& v) { mPeer->setName(v); }
  // Empty (not "") for an element without a name.
  std::optional<std::string> pPrefix() const;
  std::optional<std::string> pSuffix() const;

  double pX() const { return mPeer->x(); }
  void pX(double v) { mPeer->setX(v); }
  double pY() const { return mPeer->y(); }
  void pY(double v) { mPeer->setY(v); }
  Point pPos() const { return {pX(), pY()}; }
  void pPos(Point v);
  double pRotation() const { return mPeer->rotation(); }
  void pRotation(double v) { mPeer->setRotation(v); }
  // Rotation about the vertical axis, with perspective: 0 faces the viewer, 90 is edge-on.
  double pRotationY() const { return mPeer->rotationY(); }
  void pRotationY(double v) { mPeer->setRotationY(v); }
  double pAlpha() const { return mPeer->alpha(); }
  void pAlpha(double v) { mPeer->setAlpha(v); }
  bool pVisible() const { return mPeer->visible(); }
  void pVisible(bool v) { mPeer->setVisible(v); }
  void pColorTransform(const ColorTransform& v) { mPeer->setColorTransform(v); }
  // One solid colour 0xRRGGBB over the element; its opacity stays as it is.
  void pColor(std::int32_t v);
  // -1 (black) to 1 (white); 0 shows the element as drawn.
  void pBrightness(double v);
  std::optional<Rect> pScrollRect() const { return mPeer->scrollRect(); }
  void pScrollRect(const std::optional<Rect>& v) { mPeer->setScrollRect(v); }

  // Size as shown, scale included.
  double pW() const { return mPeer->width(); }
  void pW(double v);
  double pH() const { return mPeer->height(); }
  void pH(double v);
  Point pSize() const { return {pW(), pH()}; }
  void pSize(Point v);
  Rect pBounds() const { return {pX(), pY(), pW(), pH()}; }
  void pBounds(const Rect& v);
  double pScaleX() const { return mPeer->scaleX(); }
  void pScaleX(double v);
  double pScaleY() const { return mPeer->scaleY(); }
  void pScaleY(double v);
  Point pScale() const { return {pScaleX(), pScaleY()}; }
  void pScale(Point v);

  // The pointer position in this element's coordinates.
  Point pMousePos() const { return fGlobalToLocal(cSys::pMousePos()); }
  // The parent element with its wrapper when it has one; empty at the top of a tree.
  Handle pParent() const;
  // Position among the parent's children, 0 the bottom; -1 without a parent.
  int pIndex() const;
  void pIndex(int v);

  Point fGlobalToLocal(Point vStage) const { return mPeer->globalToLocal(vStage); }
  Point fLocalToGlobal(Point vLocal) const { return mPeer->localToGlobal(vLocal); }
  // Whether vPos (stage coordinates; the pointer when empty) lies on the element's bounding
  // box, or with vUseShape on what it draws.
  bool fHitTestPos(std::optional<Point> vPos = std::nullopt, bool vUseShape = false) const;
  // To the top of the parent's children.
  void fRaiseToTop();
  // Just above the highest of the siblings in vList, so that it covers all of them.
  void fRaiseToTop(const std::vector<Handle>& vList);
  template <class T>
  void fRaiseToTop(const std::vector<T*>& vList) {
    fRaiseToTop(std::vector<Handle>(vList.begin(), vList.end()));
  }

  // Asks for one "Render" after the current signal has been handled.
  void fInvalidate();

 protected:
  // Draws the wrapper's state; called at the deferred "Render".
  virtual void fRender() {}

  const ElementPtr mPeer;

 private:
  bool xEnabled = true;
  bool xMouseEnabled = true;
  Definition xCursor;
  bool xInvalidated = false;
};
