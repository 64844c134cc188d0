// Display elements: tree changes, transforms, bounds, hit tests and timelines. Every change that
// shows marks the stage for redrawing; tree changes go through the runtime so wrappers follow.
#include "Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Runtime.h"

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
    if (mSymbol->html)
      setHtmlText(mSymbol->text);
    else
      mText = mSymbol->text;
  }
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
      case ElementKind::Text:
      case ElementKind::Video:
        r = {0, 0, mSymbol->width, mSymbol->height};
        break;
      default:
        break;
    }
  }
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
  double w = localBounds().width;
  if (w > 0) setScaleX(v / w);
}

void Node::setHeight(double v) {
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
      case ElementKind::Text:
      case ElementKind::Video:
        return Rect{0, 0, mSymbol->width, mSymbol->height}.contains(p);
      default:
        break;
    }
  }
  for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it) {
    const auto& c = *it;
    if (c->mVisible && c->hitsDrawing(c->localMatrix().inverted().apply(p))) return true;
  }
  return false;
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
  if (mText == v) return;
  mText = v;
  touch();
}

std::string Node::htmlText() const {
  std::string out;
  for (char ch : mText) {
    switch (ch) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      default:
        out += ch;
    }
  }
  return out;
}

void Node::setHtmlText(const std::string& v) {
  // The plain text of the markup: tags dropped, <br> and </p> as line breaks, entities decoded.
  std::string plain;
  for (std::size_t i = 0; i < v.size();) {
    if (v[i] == '<') {
      std::size_t end = v.find('>', i);
      if (end == std::string::npos) break;
      std::string tag = v.substr(i + 1, end - i - 1);
      std::transform(tag.begin(), tag.end(), tag.begin(), ::tolower);
      if (tag.rfind("br", 0) == 0 || tag == "/p") plain += '\n';
      i = end + 1;
    } else if (v[i] == '&') {
      static const std::pair<const char*, char> kEntities[] = {
          {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
      bool done = false;
      for (const auto& [name, ch] : kEntities) {
        std::size_t len = std::char_traits<char>::length(name);
        if (v.compare(i, len, name) == 0) {
          plain += ch;
          i += len;
          done = true;
          break;
        }
      }
      if (!done) plain += v[i++];
    } else {
      plain += v[i++];
    }
  }
  if (!plain.empty() && plain.back() == '\n') plain.pop_back();
  setText(plain);
}
