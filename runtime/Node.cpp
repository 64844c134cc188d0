// Display elements: tree changes, transforms, bounds, hit tests and timelines. Every change that
// shows marks the element's stage for redrawing; tree changes go through the stage so wrappers
// follow.
#include "Node.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Graphemes.h"
#include "HtmlText.h"
#include "NodeGraphics.h"
#include "TextLayout.h"

// A matrix without an inverse gives all zeros, which sends every point to the origin, so callers
// that need a real answer must test for that first. Example: scale 2 with tx 10 has det 4 and
// inverts to scale 0.5 with tx -5.
Matrix Matrix::inverted() const {
  double det = a * d - b * c;
  if (det == 0) return {0, 0, 0, 0, 0, 0};
  double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

// Gives the upright box around the transformed rectangle. All four corners count, since under
// rotation any of them can be the outermost: a 10 by 20 box at the origin turned by 90 degrees
// spans x -20 to 0 and y 0 to 10.
Rect Matrix::apply(const Rect& r) const {
  Point p[4] = {apply(Point{r.x, r.y}), apply(Point{r.x + r.width, r.y}),
                apply(Point{r.x, r.y + r.height}), apply(Point{r.x + r.width, r.y + r.height})};
  double l = p[0].x, t = p[0].y, rr = p[0].x, b = p[0].y;
  for (const auto& q : p) {
    l = std::min(l, q.x), rr = std::max(rr, q.x), t = std::min(t, q.y), b = std::max(b, q.y);
  }
  return {l, t, rr - l, b - t};
}

Node::Node(ElementKind vKind, std::shared_ptr<const ModuleData> vModule,
           std::shared_ptr<const Symbol> vSymbol, Stage* vStage)
    : mKind(vKind), mModule(std::move(vModule)), mSymbol(std::move(vSymbol)), mStage(vStage) {
  // Only text elements carry a text state; shapes and clips are made by the thousand.
  if (mKind != ElementKind::Text) return;
  mTabEnabled = mSymbol && mSymbol->input;
  TextState& t = *(mTextState = std::make_unique<TextState>());
  if (mSymbol) {
    const Symbol& s = *mSymbol;
    t.defaultFormat = {s.style.font,   s.style.size,      s.style.color, s.style.bold,
                       s.style.italic, s.style.underline, s.style.align, 0.0};
    t.editable = s.input, t.selectable = s.selectable, t.multiline = s.multiline;
    t.wordWrap = s.wordWrap, t.password = s.password, t.maxChars = s.maxChars;
    t.restrict = s.restrict;
    t.boxWidth = s.width, t.boxHeight = s.height;
    t.text = s.text;
  }
  // Run lengths, the caret and the selection count graphemes, not bytes: an "é" of two bytes is
  // one position.
  t.runs.reset(Graphemes(t.text).count(), t.defaultFormat);
  // Must follow the default format, on which the HTML parser builds. It replaces the plain text
  // and runs set above.
  if (mSymbol && mSymbol->html) setHtmlText(mSymbol->text);
}

// Children may live on through other shared pointers, so their raw parent pointer is cleared. The
// stage was given a raw pointer to a playing clip and has to drop it here.
Node::~Node() {
  for (auto& c : mChildren) c->mParent = nullptr;
  if (mPlaying && mStage) mStage->setPlaying(this, false);
}

const TextState& Node::noText() {
  static const TextState kNone;
  return kNone;
}

// Creates the state on the first write, so an element of another kind pays for one only when text
// is set on it.
TextState& Node::textWrite() {
  if (!mTextState) mTextState = std::make_unique<TextState>();
  return *mTextState;
}

// Moves the whole subtree. mPlaying stays as it is, so a running clip signs off from the old stage
// and goes on playing on the new one. The early return relies on a subtree sharing one stage: when
// this element already has it, the children are not visited.
void Node::joinStage(Stage* vStage) {
  if (mStage == vStage) return;
  if (mPlaying && mStage) mStage->setPlaying(this, false);
  mStage = vStage;
  if (mPlaying && mStage) mStage->setPlaying(this, true);
  for (auto& c : mChildren) c->joinStage(vStage);
}

// Builds the element and, recursively, its children of frame 1. It neither marks the stage for
// redrawing nor announces anything; the caller does that for the topmost element once it stands in
// the tree. p is null for an element that no timeline placed, which then keeps its default
// position and flags.
std::shared_ptr<Node> Node::instantiate(const std::shared_ptr<const ModuleData>& vModule,
                                        const std::shared_ptr<const Symbol>& vSymbol,
                                        const Placement* p, Stage* vStage) {
  ElementKind kind = ElementKind::Clip;
  switch (vSymbol->type) {
    case Symbol::Type::Clip:
      kind = ElementKind::Clip;
      break;
    case Symbol::Type::Container:
      kind = ElementKind::Container;
      break;
    case Symbol::Type::Shape:
      kind = ElementKind::Shape;
      break;
    case Symbol::Type::Bitmap:
      kind = ElementKind::Bitmap;
      break;
    case Symbol::Type::Text:
      kind = ElementKind::Text;
      break;
    case Symbol::Type::Video:
      kind = ElementKind::Video;
      break;
    // These two have no element kind of their own and become containers; the cursor gets its
    // drawing as a child below.
    case Symbol::Type::Sound:
    case Symbol::Type::Cursor:
      kind = ElementKind::Container;
      break;
  }
  auto n = std::make_shared<Node>(kind, vModule, vSymbol, vStage);
  if (p) {
    n->mName = p->name;
    n->mNamed = p->named;
    n->mX = p->x, n->mY = p->y, n->mScaleX = p->scaleX, n->mScaleY = p->scaleY;
    n->mRotation = p->rotation, n->mRotationY = p->rotationY, n->mAlpha = p->alpha;
    n->mVisible = p->visible;
    // The optional flags override only when the placement states them. Otherwise the constructor's
    // choice stands, such as tabEnabled for input text.
    if (p->mouseEnabled) n->mMouseEnabled = *p->mouseEnabled;
    if (p->mouseChildren) n->mMouseChildren = *p->mouseChildren;
    if (p->tabEnabled) n->mTabEnabled = *p->tabEnabled;
    n->mTabIndex = p->tabIndex;
    if (p->colorTransform) n->mColorTransform = *p->colorTransform;
    n->mScrollRect = p->scrollRect;
  }
  // The drawing is shifted back by the hot spot, so that the hot spot lands on the element's
  // origin: (4, 2) puts the child at (-4, -2). If the drawn symbol is not found, the container
  // simply gets no drawing.
  if (vSymbol->type == Symbol::Type::Cursor) {
    if (auto drawn = vModule->symbol(vSymbol->cursorSymbol)) {
      auto child = instantiate(vModule, drawn, nullptr, vStage);
      child->mX = -vSymbol->hotSpot.x, child->mY = -vSymbol->hotSpot.y;
      n->insertChild(child, 0);
    }
  }
  if (n->isContainer()) {
    for (const auto& c : vSymbol->children) {
      // Frames count from 1 and both ends are included: a child of frames 1 to 5 joins now, one of
      // frames 2 to 5 waits for gotoFrame.
      if (c.from <= 1 && 1 <= c.to) {
        n->insertChild(instantiate(vModule, c.symbol, &c, vStage), n->numChildren());
        // insertChild has just appended a null entry; the pointer marks the child as the
        // timeline's. It points into the symbol's own list, which mSymbol keeps alive.
        n->mChildPlacement.back() = &c;
      }
    }
    if (vSymbol->autoplay && vSymbol->frames > 1) {
      n->mPlaying = true;
      if (vStage) vStage->setPlaying(n.get(), true);
    }
  }
  return n;
}

ElementPtr Node::childAt(int i) const {
  if (i < 0 || i >= numChildren()) return nullptr;
  return mChildren[static_cast<std::size_t>(i)];
}

ElementPtr Node::childByName(const std::string& vName) const {
  for (const auto& c : mChildren)
    if (c->mName == vName) return c;
  return nullptr;
}

int Node::childIndex(const Element* vChild) const {
  for (std::size_t i = 0; i < mChildren.size(); ++i)
    if (mChildren[i].get() == vChild) return static_cast<int>(i);
  return -1;
}

// mChildren and mChildPlacement run in step, index by index, so every insertion, removal or move
// must touch both. A null placement means the child does not belong to the timeline. The child
// must have no parent at this point, and the caller does the redrawing and announcing.
void Node::insertChild(const std::shared_ptr<Node>& vChild, int vIndex) {
  vIndex = std::clamp(vIndex, 0, numChildren());
  mChildren.insert(mChildren.begin() + vIndex, vChild);
  mChildPlacement.insert(mChildPlacement.begin() + vIndex, nullptr);
  vChild->mParent = this;
  vChild->joinStage(mStage);
}

// vIndex must be valid. The local pointer keeps the child alive after the erase, so that its
// parent can still be cleared. The child keeps its mStage.
void Node::detachChild(int vIndex) {
  auto child = mChildren[static_cast<std::size_t>(vIndex)];
  mChildren.erase(mChildren.begin() + vIndex);
  mChildPlacement.erase(mChildPlacement.begin() + vIndex);
  child->mParent = nullptr;
}

// Ignores null, the element itself and its own ancestors, which would close a loop in the tree. A
// child already here is only reordered, with no leave or join announced; one from another parent
// leaves that parent first. A negative index appends.
void Node::addChildAt(const ElementPtr& vChild, int vIndex) {
  auto child = std::dynamic_pointer_cast<Node>(vChild);
  if (!child || child.get() == this || child->contains(this)) return;
  if (child->mParent == this) {
    setChildIndex(child.get(), vIndex);
    return;
  }
  if (child->mParent) child->mParent->removeChild(child.get());
  insertChild(child, vIndex < 0 ? numChildren() : vIndex);
  touch();
  if (mStage) mStage->childJoined(child);
}

void Node::removeChild(const Element* vChild) {
  int i = childIndex(vChild);
  if (i >= 0) removeChildAt(i);
}

// i must be valid. childLeaving runs while the child is still in the tree, and its handlers may
// change the list, so the index is checked again afterwards; -1 means the child is already gone.
// childLeft follows only after the actual removal.
void Node::removeChildAt(int i) {
  auto child = mChildren[static_cast<std::size_t>(i)];
  if (mStage) mStage->childLeaving(child);
  // A handler of "Removed" may have moved it already.
  if (i >= numChildren() || mChildren[static_cast<std::size_t>(i)] != child)
    i = childIndex(child.get());
  if (i < 0) return;
  detachChild(i);
  touch();
  if (mStage) mStage->childLeft(child);
}

// vIndex is the final position: moving A to 2 in A, B, C first leaves B, C and then gives B, C, A.
// A negative or too large index means the top. The placement moves along, so a timeline child
// stays one.
void Node::setChildIndex(const Element* vChild, int vIndex) {
  int i = childIndex(vChild);
  if (i < 0) return;
  int last = numChildren() - 1;
  vIndex = vIndex < 0 ? last : std::min(vIndex, last);
  if (i == vIndex) return;
  auto child = mChildren[static_cast<std::size_t>(i)];
  auto placement = mChildPlacement[static_cast<std::size_t>(i)];
  mChildren.erase(mChildren.begin() + i);
  mChildPlacement.erase(mChildPlacement.begin() + i);
  mChildren.insert(mChildren.begin() + vIndex, child);
  mChildPlacement.insert(mChildPlacement.begin() + vIndex, placement);
  touch();
}

// An element contains itself; null is contained nowhere. addChildAt relies on this to refuse
// loops.
bool Node::contains(const Element* vOther) const {
  for (auto* n = static_cast<const Node*>(vOther); n; n = n->mParent)
    if (n == this) return true;
  return false;
}

// A stage pointer alone proves nothing, since a detached child keeps it; the topmost parent must
// be the stage's root.
bool Node::onStage() const {
  const Node* n = this;
  while (n->mParent) n = n->mParent;
  return mStage && n == mStage->root();
}

void Node::touch() const {
  if (mStage) mStage->markDirty();
}

// Scales first, then rotates, then moves to mX, mY. A rotationY of 60 degrees halves the width,
// and 180 mirrors it.
Matrix Node::localMatrix() const {
  double r = mRotation * std::numbers::pi / 180;
  // Rotation about the vertical axis narrows the element as seen from the front.
  double sx = mScaleX * std::cos(mRotationY * std::numbers::pi / 180);
  double c = std::cos(r), s = std::sin(r);
  return {c * sx, s * sx, -s * mScaleY, c * mScaleY, mX, mY};
}

// Climbs to the top of the tree, attached to the stage or not. A parent's scroll rectangle shifts
// its content before the parent's own transform: with a scroll x of 50, a child at 60 shows at 10.
// The element's own scroll rectangle is left out, as it moves only what is inside.
Matrix Node::globalMatrix() const {
  Matrix m = localMatrix();
  for (const Node* p = mParent; p; p = p->mParent) {
    if (p->mScrollRect) m = Matrix{1, 0, 0, 1, -p->mScrollRect->x, -p->mScrollRect->y} * m;
    m = p->localMatrix() * m;
  }
  return m;
}

// Made on first use; kinds other than containers and clips get null.
Graphics* Node::graphics() {
  if (mKind != ElementKind::Container && mKind != ElementKind::Clip) return nullptr;
  if (!mGraphics) mGraphics = std::make_unique<NodeGraphics>(*this);
  return mGraphics.get();
}

// A scroll rectangle alone decides the size, whatever lies inside. Otherwise the element's own
// content, its drawn graphics and its children are joined, hidden children included.
Rect Node::localBounds() const {
  if (mScrollRect) return {0, 0, mScrollRect->width, mScrollRect->height};
  Rect r;
  if (mSymbol) {
    switch (mKind) {
      case ElementKind::Shape: {
        r = mSymbol->path.bounds();
        if (mSymbol->stroke) {
          // Half the stroke lies outside the path on each side: a path 10 wide from x 0 with a
          // stroke of 4 spans -2 to 12.
          double h = mSymbol->strokeWidth / 2;
          r = {r.x - h, r.y - h, r.width + 2 * h, r.height + 2 * h};
        }
        break;
      }
      case ElementKind::Bitmap:
      case ElementKind::Video:
        r = {0, 0, mSymbol->width, mSymbol->height};
        break;
      case ElementKind::Text:
        r = textBox();
        break;
      default:
        break;
    }
  }
  if (mGraphics) r = r.united(mGraphics->bounds());
  for (const auto& c : mChildren) r = r.united(c->localMatrix().apply(c->localBounds()));
  return r;
}

// Goes up to stage coordinates and then down into vSpace; a null vSpace stays in stage
// coordinates.
Rect Node::boundsIn(const Element* vSpace) const {
  Matrix toStage = globalMatrix();
  Matrix m = toStage;
  if (vSpace) m = static_cast<const Node*>(vSpace)->globalMatrix().inverted() * toStage;
  return m.apply(localBounds());
}

void Node::setWidth(double v) {
  // A text element's box changes size; its text keeps its size.
  if (mKind == ElementKind::Text && !mScrollRect) {
    // v is in the parent's units and the box in the element's own: 200 at scale 2 gives a box of
    // 100. A scale of 0 leaves the box alone, since no width could be worked out.
    if (mScaleX != 0) textChange(&TextState::boxWidth, std::max(0.0, v / mScaleX));
    return;
  }
  double w = localBounds().width;
  // localBounds leaves out the element's own scale, so the result replaces the old one: content 50
  // wide set to 100 gets scale 2, whatever it had before. Rotation is not considered, and empty
  // content changes nothing.
  if (w > 0) setScaleX(v / w);
}

void Node::setHeight(double v) {
  if (mKind == ElementKind::Text && !mScrollRect) {
    if (mScaleY != 0) textChange(&TextState::boxHeight, std::max(0.0, v / mScaleY));
    return;
  }
  double h = localBounds().height;
  if (h > 0) setScaleY(v / h);
}

// Without vShape the bounding box decides, so the empty corner of a filled circle's box is a hit;
// with vShape it is not.
bool Node::hitTest(Point vStagePoint, bool vShape) const {
  if (!vShape) return boundsIn(nullptr).contains(vStagePoint);
  return hitsDrawing(globalToLocal(vStagePoint));
}

// p is in the element's own space. With a scroll rectangle it must first fall in the visible
// window and is then shifted into the content: at scroll x 50, a point at 10 tests the content at
// 60.
bool Node::hitsDrawing(Point p) const {
  if (mScrollRect) {
    if (!Rect{0, 0, mScrollRect->width, mScrollRect->height}.contains(p)) return false;
    p = {p.x + mScrollRect->x, p.y + mScrollRect->y};
  }
  if (mSymbol) {
    switch (mKind) {
      case ElementKind::Shape:
        // A shape without a fill counts as hit anywhere in its bounds, not just on its line.
        if (mSymbol->fill) return mSymbol->path.contains(p);
        return localBounds().contains(p);
      case ElementKind::Bitmap:
      case ElementKind::Video:
        return Rect{0, 0, mSymbol->width, mSymbol->height}.contains(p);
      case ElementKind::Text:
        return textBox().contains(p);
      default:
        break;
    }
  }
  for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it) {
    const auto& c = *it;
    const Matrix m = c->localMatrix();
    // Singular children are skipped because their zero inverse would turn every point into the
    // child's origin and could report a false hit.
    if (c->mVisible && !m.singular() && c->hitsDrawing(m.inverted().apply(p))) return true;
  }
  return mGraphics && mGraphics->hits(p);
}

// At least 1, which also keeps the clamp in gotoFrame valid.
int Node::totalFrames() const {
  return (mKind == ElementKind::Clip && mSymbol) ? std::max(1, mSymbol->frames) : 1;
}

const std::vector<FrameLabel>& Node::labels() const {
  static const std::vector<FrameLabel> kNone;
  return (mKind == ElementKind::Clip && mSymbol) ? mSymbol->labels : kNone;
}

// Out-of-range frames are clamped: 9 of 5 becomes 5. The playing state changes even when the frame
// does not. mFrame is set before any child leaves or joins, so handlers see the new frame and a
// nested call can be noticed below.
void Node::gotoFrame(int vFrame, bool vPlay) {
  vFrame = std::clamp(vFrame, 1, totalFrames());
  if (vPlay != mPlaying) {
    mPlaying = vPlay;
    if (mStage) mStage->setPlaying(this, vPlay);
  }
  if (vFrame == mFrame) return;
  mFrame = vFrame;
  touch();
  if (mKind != ElementKind::Clip || !mSymbol) return;

  // Children whose frames no longer include this one leave, from the top down.
  auto self = std::static_pointer_cast<Node>(shared_from_this());
  // self keeps the clip alive should a handler drop it. Walking down keeps the remaining indexes
  // valid after a removal; the check inside covers handlers that remove more children.
  for (int i = numChildren() - 1; i >= 0; --i) {
    if (i >= numChildren()) continue;
    const Placement* p = mChildPlacement[static_cast<std::size_t>(i)];
    // Children without a placement were not put here by the timeline and stay on every frame.
    if (p && (vFrame < p->from || vFrame > p->to)) removeChildAt(i);
  }
  // Children of this frame that are missing join, each above the timeline child before it.
  // Timeline children stand in placement order, so one walk over both lists finds the places.
  const auto& placements = mSymbol->children;
  std::vector<char> present(placements.size(), 0);
  for (const Placement* p : mChildPlacement)
    if (p) present[static_cast<std::size_t>(p - placements.data())] = 1;
  // cursor is the place just above the last timeline child met. With placements A, B, C and
  // children A, C, entering a frame of B goes: A found, cursor 1; B inserted at 1, cursor 2; C
  // found at 2, cursor 3.
  std::size_t cursor = 0;
  for (std::size_t pi = 0; pi < placements.size(); ++pi) {
    const Placement& pl = placements[pi];
    if (present[pi]) {
      // The search starts at the cursor to save rescanning; the limit is needed because a handler
      // may have shortened the list.
      auto found = std::find(
          mChildPlacement.begin() + static_cast<long>(std::min(cursor, mChildPlacement.size())),
          mChildPlacement.end(), &pl);
      if (found == mChildPlacement.end())  // a handler reordered the children
        found = std::find(mChildPlacement.begin(), mChildPlacement.end(), &pl);
      if (found != mChildPlacement.end())
        cursor = static_cast<std::size_t>(found - mChildPlacement.begin()) + 1;
      continue;
    }
    if (vFrame < pl.from || vFrame > pl.to) continue;
    auto child = instantiate(mModule, pl.symbol, &pl, mStage);
    cursor = std::min(cursor, mChildren.size());
    insertChild(child, static_cast<int>(cursor));
    // Has to be set before childJoined, so that a handler calling gotoFrame finds this child
    // present and does not create it twice.
    mChildPlacement[cursor] = &pl;
    ++cursor;
    if (mStage) mStage->childJoined(child);
    // The nested call has already arranged the children for its own frame; going on would add
    // those of the old one.
    if (mFrame != vFrame) return;  // a handler moved the clip on meanwhile
  }
}

// Past the last frame a looping clip returns to 1; any other stays where it is and stops playing.
void Node::advancePlaying() {
  int next = mFrame + 1;
  if (next > totalFrames()) {
    if (!mSymbol || !mSymbol->loop) {
      gotoFrame(mFrame, false);
      return;
    }
    next = 1;
  }
  gotoFrame(next, true);
}

// Setting equal text is skipped only if the element holds one run in the default format and no
// HTML source; otherwise the call still strips the formats.
void Node::setText(const std::string& v) {
  const TextState& t = textRead();
  if (t.text == v && !t.htmlSource && t.runs.runs().size() == 1 &&
      t.runs.runs()[0].format == t.defaultFormat)
    return;
  TextRuns runs;
  runs.reset(Graphemes(v).count(), t.defaultFormat);
  setContent(v, runs);
}

// vRuns must cover vText grapheme by grapheme, since textLength reads the runs. The caret and
// anchor are pulled back into the new length, and the HTML source is dropped because it describes
// the old content.
void Node::setContent(const std::string& vText, const TextRuns& vRuns) {
  TextState& t = textWrite();
  t.text = vText;
  t.runs = vRuns;
  t.htmlSource.reset();
  int len = textLength();
  t.caret = std::min(t.caret, len), t.selAnchor = std::min(t.selAnchor, len);
  textChanged();
}

// The version tells layout() that its cached result is out of date, so a change to text or runs
// that skips this keeps showing the old lines.
void Node::textChanged() {
  ++textWrite().contentVersion;
  touch();
}

// HTML that was set reads back word for word until the content or its formats change; after that
// it is written anew from the runs.
std::string Node::htmlText() const {
  const TextState& t = textRead();
  if (t.htmlSource) return *t.htmlSource;
  // Text that carries no formats of its own reads back as itself.
  if (t.runs.runs().size() <= 1 &&
      (t.runs.runs().empty() || t.runs.runs()[0].format == t.defaultFormat))
    return HtmlText::escape(t.text);
  return HtmlText::write(t.text, t.runs);
}

void Node::setHtmlText(const std::string& v) {
  auto parsed = HtmlText::parse(v, textRead().defaultFormat);
  setContent(parsed.text, parsed.runs);
  // Stored last, because setContent clears it.
  mTextState->htmlSource = v;
}

int Node::textLength() const {
  return textRead().runs.length();
}

void Node::setTextFormat(const TextFormat& vFormat, int vBegin, int vEnd) {
  TextState& t = textWrite();
  t.runs.apply(vFormat, vBegin, vEnd);
  t.htmlSource.reset();
  textChanged();
}

void Node::setTextColor(unsigned vColor) {
  // The default changes too, so that text set later through setText takes the colour as well.
  textWrite().defaultFormat.color = vColor;
  TextFormat f;
  f.color = vColor;
  setTextFormat(f, -1, -1);
}

// Lays out only when asked, and again only after the version has moved. The reference holds until
// the next call that rebuilds, so don't keep it across changes.
const TextLayout& Node::layout() const {
  if (!mTextState) {
    // An element that never held text lays out as an empty text element.
    static const TextLayout* kEmpty = new TextLayout("", TextRuns(), 0, false, false);
    return *kEmpty;
  }
  TextState& t = *mTextState;
  if (!t.layout || t.layoutVersion != t.contentVersion) {
    t.layout = std::make_unique<TextLayout>(t.text, t.runs, t.boxWidth, t.wordWrap, t.password);
    t.layoutVersion = t.contentVersion;
  }
  return *t.layout;
}

// This and the queries below answer for text elements only; others get an empty value, 0 or -1
// without a layout being made.
std::optional<Rect> Node::charBoundaries(int vIndex) const {
  if (mKind != ElementKind::Text) return std::nullopt;
  return layout().charBoundaries(vIndex);
}
int Node::charIndexAtPoint(Point vLocal) const {
  return mKind == ElementKind::Text ? layout().charIndexAtPoint(vLocal) : -1;
}
double Node::textWidth() const {
  return mKind == ElementKind::Text ? layout().textWidth() : 0;
}
double Node::textHeight() const {
  return mKind == ElementKind::Text ? layout().textHeight() : 0;
}
int Node::numLines() const {
  return mKind == ElementKind::Text ? layout().numLines() : 0;
}
int Node::lineIndexOfChar(int vIndex) const {
  return mKind == ElementKind::Text ? layout().lineIndexOfChar(vIndex) : -1;
}
int Node::lineOffset(int vLine) const {
  return mKind == ElementKind::Text ? layout().lineOffset(vLine) : -1;
}
int Node::lineLength(int vLine) const {
  return mKind == ElementKind::Text ? layout().lineLength(vLine) : -1;
}
LineMetrics Node::lineMetrics(int vLine) const {
  return mKind == ElementKind::Text ? layout().lineMetrics(vLine) : LineMetrics{};
}

// vBegin becomes the anchor and vEnd the caret, in graphemes and without sorting: (5, 2) leaves
// the anchor at 5 and the caret at 2.
void Node::setSelection(int vBegin, int vEnd) {
  int len = textLength();
  int b = std::clamp(vBegin, 0, len), e = std::clamp(vEnd, 0, len);
  if (b == textRead().selAnchor && e == textRead().caret) return;
  TextState& t = textWrite();
  t.selAnchor = b, t.caret = e;
  textChanged();
}

// Selection positions are graphemes and must be turned into byte offsets before cutting. The text
// and runs are built as copies and then handed to setContent together. Replacing 1 to 3 of "abcd"
// with "X" gives "aXd" with the caret at 2.
void Node::replaceSelectedText(const std::string& vText) {
  int b = selectionBegin(), e = selectionEnd();
  const TextState& t = textRead();
  Graphemes g(t.text);
  std::string text = t.text.substr(0, static_cast<std::size_t>(g.byteOf(b))) + vText +
                     t.text.substr(static_cast<std::size_t>(g.byteOf(e)));
  int added = Graphemes(vText).count();
  TextRuns runs = t.runs;
  // The new text takes the format found at the start of the replaced span.
  runs.replace(b, e, added, t.runs.get(b, b));
  setContent(text, runs);
  mTextState->caret = mTextState->selAnchor = b + added;
}

bool Node::allowed(const std::string& vCharacter) const {
  const std::string& rule = textRead().restrict;
  if (rule.empty()) return true;
  // The restrict list: characters and ranges ("a-z"), '\' escapes the next character, and each
  // '^' switches between listing what may be typed and what may not.
  auto next = [](const std::string& s, std::size_t& i) -> gunichar {
    if (s[i] == '\\' && i + 1 < s.size()) ++i;
    gunichar c = g_utf8_get_char_validated(s.c_str() + i, static_cast<gssize>(s.size() - i));
    i = static_cast<std::size_t>(g_utf8_next_char(s.c_str() + i) - s.c_str());
    return c;
  };
  std::size_t k = 0;
  // Only the first code point of the grapheme is tested, so combining marks after it do not count.
  gunichar ch = next(vCharacter, k);
  bool including = true;
  // A list that opens with '^' starts from "everything allowed", and the last matching entry wins.
  // With "^0-9", "5" is refused and "x" passes; with "a-z^x", "x" is first allowed and then
  // refused.
  bool result = rule[0] == '^';
  for (std::size_t i = 0; i < rule.size();) {
    if (rule[i] == '^') {
      including = !including;
      ++i;
      continue;
    }
    gunichar lo = next(rule, i), hi = lo;
    // A '-' at the very end has no upper bound to form a range and is read as a character of its
    // own.
    if (i + 1 < rule.size() && rule[i] == '-') {
      ++i;
      hi = next(rule, i);
    }
    if (ch >= lo && ch <= hi) result = including;
  }
  return result;
}

// Returns true only when the text itself changed; moving the caret or collapsing the selection
// redraws but returns false.
bool Node::typeKey(const std::string& vKey, const std::string& vText) {
  if (mKind != ElementKind::Text || !editable()) return false;
  // Text elements always carry their state.
  TextState& t = *mTextState;
  int len = textLength();
  auto moveCaret = [&](int to) {
    to = std::clamp(to, 0, len);
    if (to != t.caret || t.selAnchor != to) {
      t.caret = t.selAnchor = to;
      textChanged();
    }
  };
  if (vKey == "Left") {
    // With a selection, Left and Right only collapse it to its start or end; without one, the
    // caret moves by one grapheme.
    moveCaret(selectionBegin() == selectionEnd() ? t.caret - 1 : selectionBegin());
    return false;
  }
  if (vKey == "Right") {
    moveCaret(selectionBegin() == selectionEnd() ? t.caret + 1 : selectionEnd());
    return false;
  }
  if (vKey == "Home") {
    moveCaret(0);
    return false;
  }
  if (vKey == "End") {
    moveCaret(len);
    return false;
  }
  std::string before = t.text;
  if (vKey == "Backspace" || vKey == "Delete") {
    if (selectionBegin() == selectionEnd()) {
      int at = t.caret;
      if (vKey == "Backspace" && at == 0) return false;
      if (vKey == "Delete" && at == len) return false;
      // Selects the one grapheme to delete, so that replaceSelectedText does the rest: Backspace
      // at 3 selects 2 to 3.
      t.selAnchor = vKey == "Backspace" ? at - 1 : at + 1;
    }
    replaceSelectedText("");
    return t.text != before;
  }
  std::string typed;
  std::string text = (vKey == "Return" && t.multiline) ? std::string("\n") : vText;
  Graphemes g(text);
  // The selected text will be replaced, so it frees its places: with maxChars 10, a full text and
  // 3 selected, 3 may be typed. A maxChars of 0 sets no limit.
  int room = t.maxChars > 0 ? t.maxChars - (len - (selectionEnd() - selectionBegin())) : g.count();
  for (int i = 0; i < g.count() && room > 0; ++i) {
    std::string ch = g.slice(text, i, i + 1);
    bool control = static_cast<unsigned char>(ch[0]) < 0x20;
    // Drops control characters, except a newline in multiline text. Refused characters use up no
    // room.
    if (control && !(ch == "\n" && t.multiline)) continue;
    if (!allowed(ch)) continue;
    typed += ch;
    --room;
  }
  // If nothing was accepted, the selection and its text stay untouched.
  if (typed.empty()) return false;
  replaceSelectedText(typed);
  // Typing the same text over a selection moves the caret but counts as no change.
  return t.text != before;
}
