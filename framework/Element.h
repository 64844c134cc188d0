// The display element handle: what the wrappers may see and change of one element of the
// runtime's display tree. The runtime implements it; controllers never see its insides.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Geometry.h"

class Element;
class Graphics;
using ElementPtr = std::shared_ptr<Element>;

enum class ElementKind { Container, Clip, Text, Shape, Bitmap, Video };

// The look of a run of text. Every field may be open: a range whose characters differ in a field
// reads that field open, and an open field in a format applied to a range leaves it unchanged.
struct TextFormat {
  std::optional<std::string> font;
  std::optional<double> size;
  std::optional<unsigned> color;  // 0xRRGGBB
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<bool> underline;
  std::optional<std::string> align;  // "left", "center", "right"
  std::optional<double> leading;     // extra space between lines
  bool operator==(const TextFormat&) const = default;
};

// One line of a text element, in the element's coordinates.
struct LineMetrics {
  double x = 0;  // left edge of the line's text
  double width = 0;
  double height = 0;
  double ascent = 0;
  double descent = 0;
  double leading = 0;
};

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

  // The vector drawing of a container, drawn under its children; null for other kinds.
  virtual Graphics* graphics() = 0;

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

  // Text elements. Character positions count grapheme clusters (what a reader takes for one
  // character, an accented letter or an emoji with its modifiers), from 0; a range is
  // vBegin..vEnd with vEnd not included, and -1, -1 is the whole text. Other kinds read empty
  // values and ignore changes.
  virtual int textLength() const = 0;
  virtual TextFormat textFormat(int vBegin, int vEnd) const = 0;
  virtual void setTextFormat(const TextFormat& vFormat, int vBegin, int vEnd) = 0;
  // The format that text set later takes.
  virtual TextFormat defaultTextFormat() const = 0;
  virtual void setDefaultTextFormat(const TextFormat& vFormat) = 0;
  // The box of one character as laid out (the text's 2-unit gutter included), in the element's
  // coordinates; none when there is no such character.
  virtual std::optional<Rect> charBoundaries(int vIndex) const = 0;
  // The character whose box holds vLocal, or -1.
  virtual int charIndexAtPoint(Point vLocal) const = 0;
  // The size of the text itself, without the gutter.
  virtual double textWidth() const = 0;
  virtual double textHeight() const = 0;
  virtual int numLines() const = 0;
  virtual int lineIndexOfChar(int vIndex) const = 0;
  virtual int lineOffset(int vLine) const = 0;
  virtual int lineLength(int vLine) const = 0;
  virtual LineMetrics lineMetrics(int vLine) const = 0;

  // Editing: an editable element takes typed text ("input"), the others only show it
  // ("dynamic"). Limits apply to typing only: maxChars 0 is no limit; restrict lists the
  // characters that may be typed ("A-Z a-z", "^0-9"), empty for all.
  virtual bool editable() const = 0;
  virtual void setEditable(bool v) = 0;
  virtual bool selectable() const = 0;
  virtual void setSelectable(bool v) = 0;
  virtual bool multiline() const = 0;
  virtual void setMultiline(bool v) = 0;
  virtual bool wordWrap() const = 0;
  virtual void setWordWrap(bool v) = 0;
  virtual bool displayAsPassword() const = 0;
  virtual void setDisplayAsPassword(bool v) = 0;
  virtual int maxChars() const = 0;
  virtual void setMaxChars(int v) = 0;
  virtual std::string restrict() const = 0;
  virtual void setRestrict(const std::string& v) = 0;
  virtual bool mouseWheelEnabled() const = 0;
  virtual void setMouseWheelEnabled(bool v) = 0;
  // The colour of the default format; writing it recolours the whole text too.
  virtual unsigned textColor() const = 0;
  virtual void setTextColor(unsigned vColor) = 0;
  virtual bool background() const = 0;
  virtual void setBackground(bool v) = 0;
  virtual unsigned backgroundColor() const = 0;
  virtual void setBackgroundColor(unsigned v) = 0;
  virtual bool border() const = 0;
  virtual void setBorder(bool v) = 0;
  virtual unsigned borderColor() const = 0;
  virtual void setBorderColor(unsigned v) = 0;
  // Caret and selection, as character positions; an empty selection begins and ends at the caret.
  virtual int caretIndex() const = 0;
  virtual int selectionBegin() const = 0;
  virtual int selectionEnd() const = 0;
  virtual void setSelection(int vBegin, int vEnd) = 0;
  // Replaces the selection with vText (limits do not apply), the caret after it.
  virtual void replaceSelectedText(const std::string& vText) = 0;
};
