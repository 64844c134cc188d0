// Display elements: tree changes, transforms, bounds, hit tests and timelines. Every change that
// shows marks the stage for redrawing; tree changes go through the runtime so wrappers follow.
#include "Node.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Graphemes.h"
#include "HtmlText.h"
#include "NodeGraphics.h"
#include "Runtime.h"
#include "TextLayout.h"

Matrix Matrix::inverted() const {
  double det = a * d - b * c;
  if (det == 0) return {0, 0, 0, 0, 0, 0};
  double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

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
           std::shared_ptr<const Symbol> vSymbol)
    : mKind(vKind), mModule(std::move(vModule)), mSymbol(std::move(vSymbol)) {
  if (mKind == ElementKind::Text) mTabEnabled = mSymbol && mSymbol->input;
  if (mSymbol && mKind == ElementKind::Text) {
    const Symbol& s = *mSymbol;
    mDefaultFormat = {s.style.font,   s.style.size,      s.style.color, s.style.bold,
                      s.style.italic, s.style.underline, s.style.align, 0.0};
    mEditable = s.input, mSelectable = s.selectable, mMultiline = s.multiline;
    mWordWrap = s.wordWrap, mPassword = s.password, mMaxChars = s.maxChars;
    mRestrict = s.restrict;
    mBoxWidth = s.width, mBoxHeight = s.height;
    mText = s.text;
  }
  // Only text elements carry runs; shapes and clips are made by the thousand.
  if (mKind == ElementKind::Text) mRuns.reset(Graphemes(mText).count(), mDefaultFormat);
  if (mSymbol && mKind == ElementKind::Text && mSymbol->html) setHtmlText(mSymbol->text);
}

Node::~Node() {
  for (auto& c : mChildren) c->mParent = nullptr;
  if (mPlaying) Runtime::get().setPlaying(this, false);
}

std::shared_ptr<Node> Node::instantiate(const std::shared_ptr<const ModuleData>& vModule,
                                        const std::shared_ptr<const Symbol>& vSymbol,
                                        const Placement* p) {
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
    case Symbol::Type::Sound:
    case Symbol::Type::Cursor:
      kind = ElementKind::Container;
      break;
  }
  auto n = std::make_shared<Node>(kind, vModule, vSymbol);
  if (p) {
    n->mName = p->name;
    n->mNamed = p->named;
    n->mX = p->x, n->mY = p->y, n->mScaleX = p->scaleX, n->mScaleY = p->scaleY;
    n->mRotation = p->rotation, n->mRotationY = p->rotationY, n->mAlpha = p->alpha;
    n->mVisible = p->visible;
    if (p->mouseEnabled) n->mMouseEnabled = *p->mouseEnabled;
    if (p->mouseChildren) n->mMouseChildren = *p->mouseChildren;
    if (p->tabEnabled) n->mTabEnabled = *p->tabEnabled;
    n->mTabIndex = p->tabIndex;
    if (p->colorTransform) n->mColorTransform = *p->colorTransform;
    n->mScrollRect = p->scrollRect;
  }
  if (vSymbol->type == Symbol::Type::Cursor) {
    if (auto drawn = vModule->symbol(vSymbol->cursorSymbol)) {
      auto child = instantiate(vModule, drawn, nullptr);
      child->mX = -vSymbol->hotSpot.x, child->mY = -vSymbol->hotSpot.y;
      n->insertChild(child, 0);
    }
  }
  if (n->isContainer()) {
    for (const auto& c : vSymbol->children) {
      if (c.from <= 1 && 1 <= c.to) {
        n->insertChild(instantiate(vModule, c.symbol, &c), n->numChildren());
        n->mChildPlacement.back() = &c;
      }
    }
    if (vSymbol->autoplay && vSymbol->frames > 1) {
      n->mPlaying = true;
      Runtime::get().setPlaying(n.get(), true);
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

void Node::insertChild(const std::shared_ptr<Node>& vChild, int vIndex) {
  vIndex = std::clamp(vIndex, 0, numChildren());
  mChildren.insert(mChildren.begin() + vIndex, vChild);
  mChildPlacement.insert(mChildPlacement.begin() + vIndex, nullptr);
  vChild->mParent = this;
}

void Node::detachChild(int vIndex) {
  auto child = mChildren[static_cast<std::size_t>(vIndex)];
  mChildren.erase(mChildren.begin() + vIndex);
  mChildPlacement.erase(mChildPlacement.begin() + vIndex);
  child->mParent = nullptr;
}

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
  Runtime::get().childJoined(child);
}

void Node::removeChild(const Element* vChild) {
  int i = childIndex(vChild);
  if (i >= 0) removeChildAt(i);
}

void Node::removeChildAt(int i) {
  auto child = mChildren[static_cast<std::size_t>(i)];
  Runtime::get().childLeaving(child);
  // A handler of "Removed" may have moved it already.
  if (i >= numChildren() || mChildren[static_cast<std::size_t>(i)] != child)
    i = childIndex(child.get());
  if (i < 0) return;
  detachChild(i);
  touch();
  Runtime::get().childLeft(child);
}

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

bool Node::contains(const Element* vOther) const {
  for (auto* n = static_cast<const Node*>(vOther); n; n = n->mParent)
    if (n == this) return true;
  return false;
}

bool Node::onStage() const {
  const Node* n = this;
  while (n->mParent) n = n->mParent;
  return n == Runtime::get().stageRoot();
}

void Node::touch() const {
  Runtime::get().markDirty();
}

Matrix Node::localMatrix() const {
  double r = mRotation * std::numbers::pi / 180;
  // Rotation about the vertical axis narrows the element as seen from the front.
  double sx = mScaleX * std::cos(mRotationY * std::numbers::pi / 180);
  double c = std::cos(r), s = std::sin(r);
  return {c * sx, s * sx, -s * mScaleY, c * mScaleY, mX, mY};
}

Matrix Node::globalMatrix() const {
  Matrix m = localMatrix();
  for (const Node* p = mParent; p; p = p->mParent) {
    if (p->mScrollRect) m = Matrix{1, 0, 0, 1, -p->mScrollRect->x, -p->mScrollRect->y} * m;
    m = p->localMatrix() * m;
  }
  return m;
}

Graphics* Node::graphics() {
  if (mKind != ElementKind::Container && mKind != ElementKind::Clip) return nullptr;
  if (!mGraphics) mGraphics = std::make_unique<NodeGraphics>();
  return mGraphics.get();
}

Rect Node::localBounds() const {
  if (mScrollRect) return {0, 0, mScrollRect->width, mScrollRect->height};
  Rect r;
  if (mSymbol) {
    switch (mKind) {
      case ElementKind::Shape: {
        r = mSymbol->path.bounds();
        if (mSymbol->stroke) {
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

Rect Node::boundsIn(const Element* vSpace) const {
  Matrix toStage = globalMatrix();
  Matrix m = toStage;
  if (vSpace) m = static_cast<const Node*>(vSpace)->globalMatrix().inverted() * toStage;
  return m.apply(localBounds());
}

void Node::setWidth(double v) {
  // A text element's box changes size; its text keeps its size.
  if (mKind == ElementKind::Text && !mScrollRect) {
    if (mScaleX != 0) textChange(mBoxWidth, std::max(0.0, v / mScaleX));
    return;
  }
  double w = localBounds().width;
  if (w > 0) setScaleX(v / w);
}

void Node::setHeight(double v) {
  if (mKind == ElementKind::Text && !mScrollRect) {
    if (mScaleY != 0) textChange(mBoxHeight, std::max(0.0, v / mScaleY));
    return;
  }
  double h = localBounds().height;
  if (h > 0) setScaleY(v / h);
}

bool Node::hitTest(Point vStagePoint, bool vShape) const {
  if (!vShape) return boundsIn(nullptr).contains(vStagePoint);
  return hitsDrawing(globalToLocal(vStagePoint));
}

bool Node::hitsDrawing(Point p) const {
  if (mScrollRect) {
    if (!Rect{0, 0, mScrollRect->width, mScrollRect->height}.contains(p)) return false;
    p = {p.x + mScrollRect->x, p.y + mScrollRect->y};
  }
  if (mSymbol) {
    switch (mKind) {
      case ElementKind::Shape:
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
    if (c->mVisible && !m.singular() && c->hitsDrawing(m.inverted().apply(p))) return true;
  }
  return mGraphics && mGraphics->hits(p);
}

int Node::totalFrames() const {
  return (mKind == ElementKind::Clip && mSymbol) ? std::max(1, mSymbol->frames) : 1;
}

const std::vector<FrameLabel>& Node::labels() const {
  static const std::vector<FrameLabel> kNone;
  return (mKind == ElementKind::Clip && mSymbol) ? mSymbol->labels : kNone;
}

void Node::gotoFrame(int vFrame, bool vPlay) {
  vFrame = std::clamp(vFrame, 1, totalFrames());
  if (vPlay != mPlaying) {
    mPlaying = vPlay;
    Runtime::get().setPlaying(this, vPlay);
  }
  if (vFrame == mFrame) return;
  mFrame = vFrame;
  touch();
  if (mKind != ElementKind::Clip || !mSymbol) return;

  // Children whose frames no longer include this one leave, from the top down.
  auto self = std::static_pointer_cast<Node>(shared_from_this());
  for (int i = numChildren() - 1; i >= 0; --i) {
    if (i >= numChildren()) continue;
    const Placement* p = mChildPlacement[static_cast<std::size_t>(i)];
    if (p && (vFrame < p->from || vFrame > p->to)) removeChildAt(i);
  }
  // Children of this frame that are missing join, each above the timeline child before it.
  // Timeline children stand in placement order, so one walk over both lists finds the places.
  const auto& placements = mSymbol->children;
  std::vector<char> present(placements.size(), 0);
  for (const Placement* p : mChildPlacement)
    if (p) present[static_cast<std::size_t>(p - placements.data())] = 1;
  std::size_t cursor = 0;
  for (std::size_t pi = 0; pi < placements.size(); ++pi) {
    const Placement& pl = placements[pi];
    if (present[pi]) {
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
    auto child = instantiate(mModule, pl.symbol, &pl);
    cursor = std::min(cursor, mChildren.size());
    insertChild(child, static_cast<int>(cursor));
    mChildPlacement[cursor] = &pl;
    ++cursor;
    Runtime::get().childJoined(child);
    if (mFrame != vFrame) return;  // a handler moved the clip on meanwhile
  }
}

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

void Node::setText(const std::string& v) {
  if (mText == v && !mHtmlSource && mRuns.runs().size() == 1 &&
      mRuns.runs()[0].format == mDefaultFormat)
    return;
  TextRuns runs;
  runs.reset(Graphemes(v).count(), mDefaultFormat);
  setContent(v, runs);
}

void Node::setContent(const std::string& vText, const TextRuns& vRuns) {
  mText = vText;
  mRuns = vRuns;
  mHtmlSource.reset();
  int len = textLength();
  mCaret = std::min(mCaret, len), mSelAnchor = std::min(mSelAnchor, len);
  textChanged();
}

void Node::textChanged() {
  ++mContentVersion;
  touch();
}

std::string Node::htmlText() const {
  if (mHtmlSource) return *mHtmlSource;
  // Text that carries no formats of its own reads back as itself.
  if (mRuns.runs().size() <= 1 &&
      (mRuns.runs().empty() || mRuns.runs()[0].format == mDefaultFormat))
    return HtmlText::escape(mText);
  return HtmlText::write(mText, mRuns);
}

void Node::setHtmlText(const std::string& v) {
  auto parsed = HtmlText::parse(v, mDefaultFormat);
  setContent(parsed.text, parsed.runs);
  mHtmlSource = v;
}

int Node::textLength() const {
  return mRuns.length();
}

void Node::setTextFormat(const TextFormat& vFormat, int vBegin, int vEnd) {
  mRuns.apply(vFormat, vBegin, vEnd);
  mHtmlSource.reset();
  textChanged();
}

void Node::setTextColor(unsigned vColor) {
  mDefaultFormat.color = vColor;
  TextFormat f;
  f.color = vColor;
  setTextFormat(f, -1, -1);
}

const TextLayout& Node::layout() const {
  if (!mLayout || mLayoutVersion != mContentVersion) {
    mLayout = std::make_unique<TextLayout>(mText, mRuns, mBoxWidth, mWordWrap, mPassword);
    mLayoutVersion = mContentVersion;
  }
  return *mLayout;
}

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

void Node::setSelection(int vBegin, int vEnd) {
  int len = textLength();
  int b = std::clamp(vBegin, 0, len), e = std::clamp(vEnd, 0, len);
  if (b == mSelAnchor && e == mCaret) return;
  mSelAnchor = b, mCaret = e;
  textChanged();
}

void Node::replaceSelectedText(const std::string& vText) {
  int b = selectionBegin(), e = selectionEnd();
  Graphemes g(mText);
  std::string text = mText.substr(0, static_cast<std::size_t>(g.byteOf(b))) + vText +
                     mText.substr(static_cast<std::size_t>(g.byteOf(e)));
  int added = Graphemes(vText).count();
  TextRuns runs = mRuns;
  runs.replace(b, e, added, mRuns.get(b, b));
  setContent(text, runs);
  mCaret = mSelAnchor = b + added;
}

bool Node::allowed(const std::string& vCharacter) const {
  if (mRestrict.empty()) return true;
  // The restrict list: characters and ranges ("a-z"), '\' escapes the next character, and each
  // '^' switches between listing what may be typed and what may not.
  auto next = [](const std::string& s, std::size_t& i) -> gunichar {
    if (s[i] == '\\' && i + 1 < s.size()) ++i;
    gunichar c = g_utf8_get_char_validated(s.c_str() + i, static_cast<gssize>(s.size() - i));
    i = static_cast<std::size_t>(g_utf8_next_char(s.c_str() + i) - s.c_str());
    return c;
  };
  std::size_t k = 0;
  gunichar ch = next(vCharacter, k);
  bool including = true;
  bool result = mRestrict[0] == '^';
  for (std::size_t i = 0; i < mRestrict.size();) {
    if (mRestrict[i] == '^') {
      including = !including;
      ++i;
      continue;
    }
    gunichar lo = next(mRestrict, i), hi = lo;
    if (i + 1 < mRestrict.size() && mRestrict[i] == '-') {
      ++i;
      hi = next(mRestrict, i);
    }
    if (ch >= lo && ch <= hi) result = including;
  }
  return result;
}

bool Node::typeKey(const std::string& vKey, const std::string& vText) {
  if (mKind != ElementKind::Text || !mEditable) return false;
  int len = textLength();
  auto moveCaret = [&](int to) {
    to = std::clamp(to, 0, len);
    if (to != mCaret || mSelAnchor != to) {
      mCaret = mSelAnchor = to;
      textChanged();
    }
  };
  if (vKey == "Left") {
    moveCaret(selectionBegin() == selectionEnd() ? mCaret - 1 : selectionBegin());
    return false;
  }
  if (vKey == "Right") {
    moveCaret(selectionBegin() == selectionEnd() ? mCaret + 1 : selectionEnd());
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
  std::string before = mText;
  if (vKey == "Backspace" || vKey == "Delete") {
    if (selectionBegin() == selectionEnd()) {
      int at = mCaret;
      if (vKey == "Backspace" && at == 0) return false;
      if (vKey == "Delete" && at == len) return false;
      mSelAnchor = vKey == "Backspace" ? at - 1 : at + 1;
    }
    replaceSelectedText("");
    return mText != before;
  }
  std::string typed;
  std::string text = (vKey == "Return" && mMultiline) ? std::string("\n") : vText;
  Graphemes g(text);
  int room = mMaxChars > 0 ? mMaxChars - (len - (selectionEnd() - selectionBegin())) : g.count();
  for (int i = 0; i < g.count() && room > 0; ++i) {
    std::string ch = g.slice(text, i, i + 1);
    bool control = static_cast<unsigned char>(ch[0]) < 0x20;
    if (control && !(ch == "\n" && mMultiline)) continue;
    if (!allowed(ch)) continue;
    typed += ch;
    --room;
  }
  if (typed.empty()) return false;
  replaceSelectedText(typed);
  return mText != before;
}
