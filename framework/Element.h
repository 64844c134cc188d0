// The display element handle: what the wrappers may see and change of one element of the
// runtime's display tree. The runtime implements it; controllers never see its insides.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Geometry.h"

class Element;
using ElementPtr = std::shared_ptr<Element>;

enum class ElementKind { Container, Clip, Text, Shape, Bitmap, Video };

struct FrameLabel {
  std::string name;
  int frame = 1;
  bool operator==(const FrameLabel&) const = default;
};

class Element : public std::enable_shared_from_this<Element> {
 public:
  virtual ~Element() = default;

  virtual ElementKind kind() const = 0;
  bool isContainer() const {
    return kind() == ElementKind::Container || kind() == ElementKind::Clip;
  }
  // Containers, clips and text elements can take pointer input; shapes and bitmaps never do.
  bool isInteractive() const { return isContainer() || kind() == ElementKind::Text; }

  virtual const std::string& name() const = 0;
  virtual void setName(const std::string& vName) = 0;
  // Whether the artwork gave the element a name at all (an unnamed element reads as "").
  virtual bool hasName() const = 0;

  // Tree. Adding an element that has a parent moves it; an index of -1 means the top.
  virtual Element* parent() const = 0;
  virtual int numChildren() const = 0;
  virtual ElementPtr childAt(int vIndex) const = 0;
  virtual ElementPtr childByName(const std::string& vName) const = 0;
  virtual int childIndex(const Element* vChild) const = 0;
  virtual void addChildAt(const ElementPtr& vChild, int vIndex) = 0;
  virtual void removeChild(const Element* vChild) = 0;
  virtual void setChildIndex(const Element* vChild, int vIndex) = 0;
  // True when vOther is this element or lies below it.
  virtual bool contains(const Element* vOther) const = 0;
  // Whether the element hangs below the stage's root.
  virtual bool onStage() const = 0;

  // Transform and look, in the parent's coordinates.
  virtual double x() const = 0;
  virtual double y() const = 0;
  virtual void setX(double v) = 0;
  virtual void setY(double v) = 0;
  virtual double scaleX() const = 0;
  virtual double scaleY() const = 0;
  virtual void setScaleX(double v) = 0;
  virtual void setScaleY(double v) = 0;
  virtual double rotation() const = 0;
  virtual void setRotation(double vDegrees) = 0;
  // Rotation about the vertical axis, drawn with perspective.
  virtual double rotationY() const = 0;
  virtual void setRotationY(double vDegrees) = 0;
  virtual double alpha() const = 0;
  virtual void setAlpha(double v) = 0;
  virtual bool visible() const = 0;
  virtual void setVisible(bool v) = 0;
  virtual ColorTransform colorTransform() const = 0;
  virtual void setColorTransform(const ColorTransform& v) = 0;
  virtual std::optional<Rect> scrollRect() const = 0;
  virtual void setScrollRect(const std::optional<Rect>& v) = 0;

  // Size as shown, scale included; setting it changes the scale.
  virtual double width() const = 0;
  virtual double height() const = 0;
  virtual void setWidth(double v) = 0;
  virtual void setHeight(double v) = 0;
  // Bounds in the coordinates of vSpace (the stage when null).
  virtual Rect boundsIn(const Element* vSpace) const = 0;

  virtual Point localToGlobal(Point vPoint) const = 0;
  virtual Point globalToLocal(Point vPoint) const = 0;
  // vStagePoint on the bounding box, or with vShape on what is drawn.
  virtual bool hitTest(Point vStagePoint, bool vShape) const = 0;

  // Pointer input and keyboard focus.
  virtual bool mouseEnabled() const = 0;
  virtual void setMouseEnabled(bool v) = 0;
  virtual bool mouseChildren() const = 0;
  virtual void setMouseChildren(bool v) = 0;
  virtual bool tabEnabled() const = 0;
  virtual void setTabEnabled(bool v) = 0;
  virtual int tabIndex() const = 0;
  virtual void setTabIndex(int v) = 0;

  // Timeline of a clip; other kinds have one frame and no labels.
  virtual int currentFrame() const = 0;
  virtual int totalFrames() const = 0;
  virtual const std::vector<FrameLabel>& labels() const = 0;
  // Goes to vFrame (clamped to the clip's frames) and plays on from there or stops.
  virtual void gotoFrame(int vFrame, bool vPlay) = 0;
  virtual bool playing() const = 0;

  // Text of a text element (plain); other kinds read "".
  virtual std::string text() const = 0;
  virtual void setText(const std::string& v) = 0;
  virtual std::string htmlText() const = 0;
  virtual void setHtmlText(const std::string& v) = 0;
};
