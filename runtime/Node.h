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
#include "TextRuns.h"

class cObject;
class NodeGraphics;
class TextLayout;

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
       std::shared_ptr<const Symbol> vSymbol);
  ~Node() override;

  // A new element for vPlacement's symbol, with its transform and its first frame's children.
  static std::shared_ptr<Node> instantiate(const std::shared_ptr<const ModuleData>& vModule,
                                           const std::shared_ptr<const Symbol>& vSymbol,
                                           const Placement* vPlacement);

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

  std::string text() const override { return mText; }
  void setText(const std::string& v) override;
  std::string htmlText() const override;
  void setHtmlText(const std::string& v) override;

  int textLength() const override;
  TextFormat textFormat(int vBegin, int vEnd) const override { return mRuns.get(vBegin, vEnd); }
  void setTextFormat(const TextFormat& vFormat, int vBegin, int vEnd) override;
  TextFormat defaultTextFormat() const override { return mDefaultFormat; }
  void setDefaultTextFormat(const TextFormat& v) override {
    mDefaultFormat = TextRuns::merged(mDefaultFormat, v);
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
  bool editable() const override { return mEditable; }
  void setEditable(bool v) override { textChange(mEditable, v); }
  bool selectable() const override { return mSelectable; }
  void setSelectable(bool v) override { textChange(mSelectable, v); }
  bool multiline() const override { return mMultiline; }
  void setMultiline(bool v) override { textChange(mMultiline, v); }
  bool wordWrap() const override { return mWordWrap; }
  void setWordWrap(bool v) override { textChange(mWordWrap, v); }
  bool displayAsPassword() const override { return mPassword; }
  void setDisplayAsPassword(bool v) override { textChange(mPassword, v); }
  int maxChars() const override { return mMaxChars; }
  void setMaxChars(int v) override { mMaxChars = v < 0 ? 0 : v; }
  std::string restrict() const override { return mRestrict; }
  void setRestrict(const std::string& v) override { mRestrict = v; }
  bool mouseWheelEnabled() const override { return mMouseWheel; }
  void setMouseWheelEnabled(bool v) override { mMouseWheel = v; }
  unsigned textColor() const override { return mDefaultFormat.color.value_or(0); }
  void setTextColor(unsigned vColor) override;
  bool background() const override { return mBackground; }
  void setBackground(bool v) override { textChange(mBackground, v); }
  unsigned backgroundColor() const override { return mBackgroundColor; }
  void setBackgroundColor(unsigned v) override { textChange(mBackgroundColor, v); }
  bool border() const override { return mBorder; }
  void setBorder(bool v) override { textChange(mBorder, v); }
  unsigned borderColor() const override { return mBorderColor; }
  void setBorderColor(unsigned v) override { textChange(mBorderColor, v); }
  int caretIndex() const override { return mCaret; }
  int selectionBegin() const override { return std::min(mSelAnchor, mCaret); }
  int selectionEnd() const override { return std::max(mSelAnchor, mCaret); }
  void setSelection(int vBegin, int vEnd) override;
  void replaceSelectedText(const std::string& vText) override;

  // A key typed into this text element while it has the focus: edits, caret moves and the
  // typing limits. Returns whether the text changed.
  bool typeKey(const std::string& vKey, const std::string& vText);
  // The text laid out for drawing and geometry; rebuilt after a change.
  const TextLayout& layout() const;
  // Counts every change to what a text element shows (text, formats, caret, settings).
  std::uint64_t contentVersion() const { return mContentVersion; }
  const TextRuns& runs() const { return mRuns; }
  // The text box (text elements), as the artwork gave it or as set through width and height.
  Rect textBox() const { return {0, 0, mBoxWidth, mBoxHeight}; }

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
  void touch() const;
  template <class T>
  void textChange(T& vField, const T& vValue) {
    if (!(vField == vValue)) {
      vField = vValue;
      textChanged();
    }
  }
  void textChanged();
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
  std::string mText;

  // Text elements.
  TextRuns mRuns;
  TextFormat mDefaultFormat;
  // The markup the text was given, read back as given until the text or its formats change.
  std::optional<std::string> mHtmlSource;
  bool mEditable = false, mSelectable = false, mMultiline = false, mWordWrap = false;
  bool mPassword = false, mMouseWheel = true;
  int mMaxChars = 0;
  std::string mRestrict;
  bool mBackground = false, mBorder = false;
  unsigned mBackgroundColor = 0xFFFFFF, mBorderColor = 0x000000;
  int mCaret = 0, mSelAnchor = 0;
  double mBoxWidth = 0, mBoxHeight = 0;
  std::uint64_t mContentVersion = 0;
  mutable std::unique_ptr<TextLayout> mLayout;
  mutable std::uint64_t mLayoutVersion = 0;
  // Containers: made on the first use of graphics().
  std::unique_ptr<NodeGraphics> mGraphics;
};
