// Input's travel: the pick under the pointer, over and out, press and click, focus and typing,
// and the drag's moves and drop.
#include "Input.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

#include "Error.h"
#include "Runtime.h"

// Turns pointer and key events into signals for elements. Each pointer event first moves the
// pointer, which picks the element under it and sends out, over and move; press, release and click
// then build on mOver and mDown. Keys go to the focused element, or to the top module without one.
// A drag started here keeps its target and element as plain pointers, so purge() must be called
// before either is destroyed.
void Input::startDrag(cObject* vTarget, const std::string& vDrag, const std::string& vDrop,
                      const Definition& vCursor, cObject* vElement) {
  auto e = std::static_pointer_cast<Node>(mRuntime.elementOf(vElement));
  if (!e) throw Error("cSys.fStartDrag() no element");
  mDrag.active = true;
  mDrag.target = vTarget;
  mDrag.element = vElement;
  mDrag.drag = vDrag;
  mDrag.drop = vDrop;
  mDrag.oldPos = {e->x(), e->y()};
  Node* parent = e->parentNode();
  mDrag.startMouse = parent ? parent->globalToLocal(mMouse) : mMouse;
  if (vCursor) mRuntime.setCursor(vCursor);
}

Point Input::dragOffset() const {
  auto e = std::static_pointer_cast<Node>(mRuntime.elementOf(mDrag.element));
  if (!mDrag.active || !e) return {};
  Node* parent = e->parentNode();
  // Both points are in the parent's coordinates, like x and y: under a parent scaled by 2, a
  // pointer move of 20 stage pixels gives an offset of 10.
  Point now = parent ? parent->globalToLocal(mMouse) : mMouse;
  return {now.x - mDrag.startMouse.x, now.y - mDrag.startMouse.y};
}

std::shared_ptr<Node> Input::pickIn(const std::shared_ptr<Node>& c, Point p) const {
  if (auto sr = c->scrollRect()) {
    if (!Rect{0, 0, sr->width, sr->height}.contains(p)) return nullptr;
    // With a scroll rect at x = 50 and 100 wide, a point at 30 falls on the content's 80; one at
    // 120 is outside and hits nothing.
    p = {p.x + sr->x, p.y + sr->y};
  }
  const auto& kids = c->children();
  // Later children are tried first, so where two overlap the later one wins.
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    const auto& child = *it;
    const Matrix m = child->localMatrix();
    // A singular matrix, such as a scale of 0, has no inverse to bring the point into the child.
    if (!child->visible() || m.singular()) continue;
    Point q = m.inverted().apply(p);
    if (child->isContainer()) {
      // With mouseChildren off the container answers as a whole, and nothing inside it is picked.
      if (!child->mouseChildren()) {
        if (child->mouseEnabled() && child->hitsDrawing(q)) return child;
        continue;
      }
      // A miss inside the container goes on to the earlier siblings.
      if (auto t = pickIn(child, q)) return t;
    } else if (child->kind() == ElementKind::Text) {
      if (child->mouseEnabled() && child->hitsDrawing(q)) return child;
    } else if (child->hitsDrawing(q) && c->mouseEnabled() && c.get() != mRuntime.stageRoot()) {
      // Shapes and bitmaps are the drawing of their container, which takes the input.
      return c;
    }
  }
  return nullptr;
}

std::shared_ptr<Node> Input::pick(Point vStage) const {
  return pickIn(mRuntime.rootNode(), vStage);
}

void Input::sendPointer(const std::shared_ptr<Node>& vNode, const std::string& vSignal) {
  if (vNode) mRuntime.deliver(mRuntime.wrapperFor(vNode.get()), vSignal, Value(ElementPtr(vNode)));
}

void Input::pointerMove(Point vStage) {
  mMouse = vStage;
  auto target = pick(vStage);
  if (target != mOver) {
    // Either side may be null, and sendPointer() then sends nothing.
    auto old = mOver;
    mOver = target;
    sendPointer(old, cBase::Signal_MouseOut);
    sendPointer(target, cBase::Signal_MouseOver);
  }
  if (mDrag.active) mRuntime.deliver(mDrag.target, mDrag.drag, Value(mDrag.element));
  sendPointer(target, cBase::Signal_MouseMove);
  mRuntime.drain();
}

void Input::pointerDown(Point vStage) {
  // The move brings mOver up to date, even if the pointer jumped here without one.
  pointerMove(vStage);
  mDown = mOver;
  if (mDown && mDown->kind() == ElementKind::Text && mDown->tabEnabled()) {
    setFocus(mDown);
    // A press in an editable text puts the caret at the character pressed, or after the last.
    if (mDown->editable()) {
      int at = mDown->charIndexAtPoint(mDown->globalToLocal(vStage));
      if (at < 0) at = mDown->textLength();
      mDown->setSelection(at, at);
    }
  }
  sendPointer(mDown, cBase::Signal_MouseDown);
  mRuntime.drain();
}

void Input::pointerUp(Point vStage) {
  pointerMove(vStage);
  // Read after the move, whose signals may have taken the pressed element out of the tree. A click
  // needs press and release on the same element.
  auto pressed = std::move(mDown);
  mDown.reset();
  sendPointer(mOver, cBase::Signal_MouseUp);
  if (mDrag.active) {
    // The release that ends a drag raises no click.
    cObject* target = mDrag.target;
    cObject* element = mDrag.element;
    std::string drop = mDrag.drop;
    // Cleared before the delivery, so that the drop handler finds no drag active and can start
    // another; what the delivery needs was copied out above.
    mDrag = {};
    mRuntime.deliver(target, drop, Value(element));
  } else if (pressed && pressed == mOver) {
    sendPointer(pressed, cBase::Signal_Click);
  }
  mRuntime.drain();
}

void Input::setFocus(const std::shared_ptr<Node>& vNode) {
  if (vNode == mFocus) return;
  auto old = mFocus;
  mFocus = vNode;
  sendPointer(old, cBase::Signal_FocusOut);
  sendPointer(vNode, cBase::Signal_FocusIn);
}

void Input::moveFocusOn() {
  // Keyboard focus moves through the tab order: tab indices first, then tree order.
  std::vector<std::shared_ptr<Node>> order;
  std::function<void(const std::shared_ptr<Node>&)> walk = [&](const std::shared_ptr<Node>& n) {
    // A hidden element takes its whole subtree out of the tab order.
    if (!n->visible()) return;
    if (n->tabEnabled()) order.push_back(n);
    for (const auto& c : n->children()) walk(c);
  };
  walk(mRuntime.rootNode());
  // Negative indices count as the largest and come last; the stable sort keeps equal ones in tree
  // order. Indices -1, 2, 1 become 1, 2, -1.
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    int ia = a->tabIndex() < 0 ? std::numeric_limits<int>::max() : a->tabIndex();
    int ib = b->tabIndex() < 0 ? std::numeric_limits<int>::max() : b->tabIndex();
    return ia < ib;
  });
  if (order.empty()) return;
  auto it = std::find(order.begin(), order.end(), mFocus);
  // After the last element, or when the focus is not in the order, the first one follows.
  setFocus(it == order.end() || ++it == order.end() ? order.front() : *it);
}

void Input::keyDown(const std::string& vKey, const std::string& vText) {
  if (vKey == "Tab") {
    moveFocusOn();
    mRuntime.drain();
    return;
  }
  cObject* target = mFocus ? mRuntime.wrapperFor(mFocus.get()) : mRuntime.topModule();
  // The text is edited before KeyDown goes out, and Change is sent only if typeKey() returns true.
  if (mFocus && mFocus->kind() == ElementKind::Text && mFocus->typeKey(vKey, vText))
    mRuntime.deliver(target, cBase::Signal_Change, Value(ElementPtr(mFocus)));
  mRuntime.deliver(target, cBase::Signal_KeyDown, Value(vKey));
  mRuntime.drain();
}

void Input::keyUp(const std::string& vKey) {
  cObject* target = mFocus ? mRuntime.wrapperFor(mFocus.get()) : mRuntime.topModule();
  mRuntime.deliver(target, cBase::Signal_KeyUp, Value(vKey));
  mRuntime.drain();
}

void Input::childLeft(const Node& vChild) {
  // The references are dropped without any out or focus signal.
  for (auto* n : {&mOver, &mDown, &mFocus})
    if (*n && vChild.contains(n->get())) n->reset();
}

void Input::purge(const cObject* vObject) {
  if (mDrag.active && (mDrag.target == vObject || mDrag.element == vObject)) mDrag = {};
}

void Input::clear() {
  mDrag = {};
  mOver.reset(), mDown.reset(), mFocus.reset();
}
