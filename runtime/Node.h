// One element of the display tree: the runtime's side of the element handle.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Element.h"
#include "ModuleData.h"
#include "Stage.h"
#include "TextState.h"

class cObject;
class NodeGraphics;

// A 2D affine matrix: x' = a x + c y + tx, y' = b x + d y + ty.
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Matrix operator*(const Matrix& o) const {  // this after o
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Matrix inverted() const;
  Rect apply(const Rect& r) const;
  // A matrix that squeezes the plane to a line or a point (a scale of 0): what it places covers
  // no point, though its inverse takes every point to the origin.
  bool singular() const { return a * d - b * c == 0; }
};

class Node final : public Element {
 public:
  Node(ElementKind vKind, std::shared_ptr<const ModuleData> vModule,
       std::shared_ptr<const Symbol> vSymbol, Stage* vStage);
  ~Node() override;

  // A new element for vPlacement's symbol, with its transform and its first frame's children.
  static std::shared_ptr<Node> instantiate(const std::shared_ptr<const ModuleData>& vModule,
                                           const std::shared_ptr<const Symbol>& vSymbol,
                                           const Placement* vPlacement, Stage* vStage);

  ElementKind kind() const override { return mKind; }
  const std::string& name() const override { return mName; }
  void setName(const std::string& v) override {
    mName = v;
    mNamed = true;
  }
  bool hasName() const override { return mNamed; }

  Element* parent() const override { return mParent; }
  Node* parentNode() const { return mParent; }
  int numChildren() const override { return static_cast<int>(mChildren.size()); }
  ElementPtr childAt(int i) const override;
  ElementPtr childByName(const std::string& vName) const override;
  int childIndex(const Element* vChild) const override;
  void addChildAt(const ElementPtr& vChild, int vIndex) override;
  void removeChild(const Element* vChild) override;
  void removeChildAt(int vIndex);
  void setChildIndex(const Element* vChild, int vIndex) override;
  bool contains(const Element* vOther) const override;
  bool onStage() const override;
  const std::vector<std::shared_ptr<Node>>& children() const { return mChildren; }

  double x() const override { return mX; }
  double y() const override { return mY; }
  void setX(double v) override { change(mX, v); }
  void setY(double v) override { change(mY, v); }
  double scaleX() const override { return mScaleX; }
  double scaleY() const override { return mScaleY; }
  void setScaleX(double v) override { change(mScaleX, v); }
  void setScaleY(double v) override { change(mScaleY, v); }
  double rotation() const override { return mRotation; }
  void setRotation(double v) override { change(mRotation, v); }
  double rotationY() const override { return mRotationY; }
  void setRotationY(double v) override { change(mRotationY, v); }
  double alpha() const override { return mAlpha; }
  void setAlpha(double v) override { change(mAlpha, v); }
  bool visible() const override { return mVisible; }
  void setVisible(bool v) override { change(mVisible, v); }
  ColorTransform colorTransform() const override { return mColorTransform; }
  void setColorTransform(const ColorTransform& v) override { change(mColorTransform, v); }
  std::optional<Rect> scrollRect() const override { return mScrollRect; }
  void setScrollRect(const std::optional<Rect>& v) override { change(mScrollRect, v); }

  Graphics* graphics() override;
  // The container's drawing, or null when nothing was ever drawn on it.
  const NodeGraphics* drawing() const { return mGraphics.get(); }

  double width() const override { return boundsIn(mParent).width; }
  double height() const override { return boundsIn(mParent).height; }
  void setWidth(double v) override;
  void setHeight(double v) override;
  Rect boundsIn(const Element* vSpace) const override;
  // Bounds of what the element shows, in its own coordinates.
  Rect localBounds() const;

  Matrix localMatrix() const;
  Matrix globalMatrix() const;
  Point localToGlobal(Point p) const override { return globalMatrix().apply(p); }
  Point globalToLocal(Point p) const override { return globalMatrix().inverted().apply(p); }
  bool hitTest(Point vStagePoint, bool vShape) const override;
  // Whether a local point lies on something drawn in this subtree.
  bool hitsDrawing(Point vLocal) const;

  bool mouseEnabled() const override { return mMouseEnabled; }
  void setMouseEnabled(bool v) override { mMouseEnabled = v; }
  bool mouseChildren() const override { return mMouseChildren; }
  void setMouseChildren(bool v) override { mMouseChildren = v; }
  bool tabEnabled() const override { return mTabEnabled; }
  void setTabEnabled(bool v) override { mTabEnabled = v; }
  int tabIndex() const override { return mTabIndex; }
  void setTabIndex(int v) override { mTabIndex = v; }

  int currentFrame() const override { return mFrame; }
  int totalFrames() const override;
  const std::vector<FrameLabel>& labels() const override;
  void gotoFrame(int vFrame, bool vPlay) override;
  bool playing() const override { return mPlaying; }
  // One frame on, for a clip playing by itself; loops or stops at the end as its symbol says.
  void advancePlaying();

  std::string text() const override { return textRead().text; }
  void setText(const std::string& v) override;
  std::string htmlText() const override;
  void setHtmlText(const std::string& v) override;

  int textLength() const override;
  TextFormat textFormat(int vBegin, int vEnd) const override {
    return textRead().runs.get(vBegin, vEnd);
  }
  void setTextFormat(const TextFormat& vFormat, int vBegin, int vEnd) override;
  TextFormat defaultTextFormat() const override { return textRead().defaultFormat; }
  void setDefaultTextFormat(const TextFormat& v) override {
    TextState& t = textWrite();
    t.defaultFormat = TextRuns::merged(t.defaultFormat, v);
  }
  std::optional<Rect> charBoundaries(int vIndex) const override;
  int charIndexAtPoint(Point vLocal) const override;
  double textWidth() const override;
  double textHeight() const override;
  int numLines() const override;
  int lineIndexOfChar(int vIndex) const override;
  int lineOffset(int vLine) const override;
  int lineLength(int vLine) const override;
  LineMetrics lineMetrics(int vLine) const override;
  bool editable() const override { return textRead().editable; }
  void setEditable(bool v) override { textChange(&TextState::editable, v); }
  bool selectable() const override { return textRead().selectable; }
  void setSelectable(bool v) override { textChange(&TextState::selectable, v); }
  bool multiline() const override { return textRead().multiline; }
  void setMultiline(bool v) override { textChange(&TextState::multiline, v); }
  bool wordWrap() const override { return textRead().wordWrap; }
  void setWordWrap(bool v) override { textChange(&TextState::wordWrap, v); }
  bool displayAsPassword() const override { return textRead().password; }
  void setDisplayAsPassword(bool v) override { textChange(&TextState::password, v); }
  int maxChars() const override { return textRead().maxChars; }
  void setMaxChars(int v) override { textSet(&TextState::maxChars, v < 0 ? 0 : v); }
  std::string restrict() const override { return textRead().restrict; }
  void setRestrict(const std::string& v) override { textSet(&TextState::restrict, v); }
  bool mouseWheelEnabled() const override { return textRead().mouseWheel; }
  void setMouseWheelEnabled(bool v) override { textSet(&TextState::mouseWheel, v); }
  unsigned textColor() const override { return textRead().defaultFormat.color.value_or(0); }
  void setTextColor(unsigned vColor) override;
  bool background() const override { return textRead().background; }
  void setBackground(bool v) override { textChange(&TextState::background, v); }
  unsigned backgroundColor() const override { return textRead().backgroundColor; }
  void setBackgroundColor(unsigned v) override { textChange(&TextState::backgroundColor, v); }
  bool border() const override { return textRead().border; }
  void setBorder(bool v) override { textChange(&TextState::border, v); }
  unsigned borderColor() const override { return textRead().borderColor; }
  void setBorderColor(unsigned v) override { textChange(&TextState::borderColor, v); }
  int caretIndex() const override { return textRead().caret; }
  int selectionBegin() const override { return std::min(textRead().selAnchor, textRead().caret); }
  int selectionEnd() const override { return std::max(textRead().selAnchor, textRead().caret); }
  void setSelection(int vBegin, int vEnd) override;
  void replaceSelectedText(const std::string& vText) override;

  // A key typed into this text element while it has the focus: edits, caret moves and the
  // typing limits. Returns whether the text changed.
  bool typeKey(const std::string& vKey, const std::string& vText);
  // The text laid out for drawing and geometry; rebuilt after a change.
  const TextLayout& layout() const;
  // Counts every change to what a text element shows (text, formats, caret, settings).
  std::uint64_t contentVersion() const { return textRead().contentVersion; }
  const TextRuns& runs() const { return textRead().runs; }
  // The text box (text elements), as the artwork gave it or as set through width and height.
  Rect textBox() const { return {0, 0, textRead().boxWidth, textRead().boxHeight}; }

  // Marks the stage for redrawing: something the element shows changed.
  void touch() const;

  const std::shared_ptr<const ModuleData>& module() const { return mModule; }
  void setModule(std::shared_ptr<const ModuleData> v) { mModule = std::move(v); }
  const std::shared_ptr<const Symbol>& symbol() const { return mSymbol; }

  // The wrapper registered for this element, if any (owned by the runtime's registry).
  cObject* wrapper = nullptr;
  // Set on a module's root element: the location its file was loaded from.
  std::string url;

 private:
  template <class T>
  void change(T& vField, const T& vValue) {
    if (!(vField == vValue)) {
      vField = vValue;
      touch();
    }
  }
  // Elements other than text read the defaults; one written as text gets a state of its own.
  const TextState& textRead() const { return mTextState ? *mTextState : noText(); }
  TextState& textWrite();
  static const TextState& noText();
  template <class T>
  void textSet(T TextState::*vField, const T& vValue) {
    if (!(textRead().*vField == vValue)) textWrite().*vField = vValue;
  }
  template <class T>
  void textChange(T TextState::*vField, const T& vValue) {
    if (!(textRead().*vField == vValue)) {
      textWrite().*vField = vValue;
      textChanged();
    }
  }
  void textChanged();
  // Moves this subtree onto vStage (it joined a tree there).
  void joinStage(Stage* vStage);
  // Sets the text with its runs; keeps the caret inside it.
  void setContent(const std::string& vText, const TextRuns& vRuns);
  // Whether vText may be typed under the restrict setting.
  bool allowed(const std::string& vCharacter) const;
  void insertChild(const std::shared_ptr<Node>& vChild, int vIndex);
  void detachChild(int vIndex);

  ElementKind mKind;
  std::shared_ptr<const ModuleData> mModule;
  std::shared_ptr<const Symbol> mSymbol;
  std::string mName;
  bool mNamed = false;
  Node* mParent = nullptr;
  std::vector<std::shared_ptr<Node>> mChildren;
  // For each child, the timeline placement it came from; null for children added by code.
  std::vector<const Placement*> mChildPlacement;

  double mX = 0, mY = 0, mScaleX = 1, mScaleY = 1, mRotation = 0, mRotationY = 0, mAlpha = 1;
  bool mVisible = true;
  ColorTransform mColorTransform;
  std::optional<Rect> mScrollRect;
  bool mMouseEnabled = true;
  bool mMouseChildren = true;
  bool mTabEnabled = false;
  int mTabIndex = -1;
  int mFrame = 1;
  bool mPlaying = false;
  // The stage the element stands on, given when it is made and passed on to what joins it.
  Stage* mStage;
  std::unique_ptr<TextState> mTextState;
  // Containers: made on the first use of graphics().
  std::unique_ptr<NodeGraphics> mGraphics;
};
