// The registry's bookkeeping: wrapping through the factory, ownership, and freeing at the end of
// the turn.
#include "WrapperRegistry.h"

#include "Runtime.h"
#include "cObject.h"

namespace {
std::shared_ptr<Node> nodeOf(const ElementPtr& e) {
  return std::static_pointer_cast<Node>(e);
}
}  // namespace

WrapperRegistry::~WrapperRegistry() = default;

cObject* WrapperRegistry::create(const ElementPtr& vElement) {
  auto node = nodeOf(vElement);
  if (!node) return nullptr;
  if (node->wrapper) return node->wrapper;
  const ClassDefinition* cls = nullptr;
  for (Node* n = node.get(); n && !cls; n = n->parentNode())
    if (n->module() && n->module()->classDef) cls = n->module()->classDef;
  cObject* obj = nullptr;
  if (!cls || !cls->create) return nullptr;
  try {
    obj = cls->create(vElement);
  } catch (...) {
    // The half-built wrapper is being freed by its constructor's failure: drop it unowned.
    if (cObject* half = node->wrapper) {
      if (auto it = mWrappers.find(half); it != mWrappers.end()) {
        (void)it->second.owner.release();
        mWrappers.erase(it);
      }
      node->wrapper = nullptr;
    }
    throw;
  }
  if (obj && node->wrapper != obj) addObject(obj, vElement);
  // Below an element that gets no wrapper, its children are wrapped all the same, so that the
  // whole tree is wrapped depth first and signals pass over the bare element.
  if (!obj)
    for (int i = 0; i < node->numChildren(); ++i) create(node->childAt(i));
  return obj;
}

void WrapperRegistry::addObject(cObject* vObject, const ElementPtr& vElement) {
  auto node = nodeOf(vElement);
  if (!vObject || !node) return;
  if (node->wrapper && node->wrapper != vObject) removeObject(node->wrapper);
  auto& reg = mWrappers[vObject];
  if (reg.element && reg.element != vElement) nodeOf(reg.element)->wrapper = nullptr;
  reg.element = vElement;
  if (!reg.owner) reg.owner.reset(vObject);
  node->wrapper = vObject;
}

void WrapperRegistry::removeObject(cObject* vObject) {
  auto it = mWrappers.find(vObject);
  if (it == mWrappers.end()) return;
  auto node = nodeOf(it->second.element);
  if (node->wrapper == vObject) node->wrapper = nullptr;
  // Freed at the end of the turn: handlers further up the stack may still hold the pointer.
  mGraveyard.push_back(std::move(it->second.owner));
  mWrappers.erase(it);
  mRuntime.purge(vObject);
}

ElementPtr WrapperRegistry::elementOf(const cObject* vObject) const {
  auto it = mWrappers.find(vObject);
  return it == mWrappers.end() ? nullptr : it->second.element;
}

cObject* WrapperRegistry::wrapperFor(const Node* vNode) const {
  for (const Node* n = vNode; n; n = n->parentNode())
    if (n->wrapper) return n->wrapper;
  return nullptr;
}

void WrapperRegistry::destroyWrappers(Node* vNode) {
  // Held while its wrappers go: an fDtor may take it out of its parent.
  auto keep = std::static_pointer_cast<Node>(vNode->shared_from_this());
  if (cObject* w = vNode->wrapper) {
    w->fDtor();
    if (vNode->wrapper == w) removeObject(w);
  }
  // What the wrappers' own fDtor did not reach (children of unwrapped containers).
  for (const auto& c : vNode->children()) destroyWrappers(c.get());
}

void WrapperRegistry::forget(cObject* vObject) {
  if (!vObject) return;
  mRuntime.purge(vObject);
  if (auto it = mWrappers.find(vObject); it != mWrappers.end()) {
    // Destroyed by someone else than the registry: stop owning it.
    (void)it->second.owner.release();
    nodeOf(it->second.element)->wrapper = nullptr;
    mWrappers.erase(it);
  }
}

void WrapperRegistry::collect(int vDepth) {
  if (vDepth > 0) return;
  // The dead go in turns, since their destructors may remove more; both lists keep their room
  // from turn to turn, so that a large module's end does not give pages back only to take
  // them again. A destructor that drains while a turn is freed leaves it to the outer call.
  if (mCollecting) return;
  mCollecting = true;
  while (!mGraveyard.empty()) {
    mDying.swap(mGraveyard);
    mDying.clear();
  }
  mCollecting = false;
}

void WrapperRegistry::clear() {
  // Wrappers that were kept out of the tree (destruction suspended) die with the stage.
  std::vector<std::unique_ptr<cObject>> owned;
  for (auto& [obj, reg] : mWrappers) {
    nodeOf(reg.element)->wrapper = nullptr;
    owned.push_back(std::move(reg.owner));
  }
  mWrappers.clear();
  owned.clear();
  mDtorDisabled = false;
}
