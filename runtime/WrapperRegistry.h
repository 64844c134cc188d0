// The wrapper registry: which wrapper stands for which display element, who owns it, and when it
// is freed (at the end of the turn, since handlers further up the stack may still hold it).
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "Node.h"
#include "cObject.h"

class Runtime;

class WrapperRegistry {
 public:
  explicit WrapperRegistry(Runtime& vRuntime) : mRuntime(vRuntime) {}
  ~WrapperRegistry();

  // Wraps vElement through its module's element factory, once; below an element that gets no
  // wrapper, its children are wrapped.
  cObject* create(const ElementPtr& vElement);
  void addObject(cObject* vObject, const ElementPtr& vElement);
  void removeObject(cObject* vObject);
  ElementPtr elementOf(const cObject* vObject) const;
  // The wrapper of vNode or of its nearest wrapped ancestor.
  cObject* wrapperFor(const Node* vNode) const;
  // Calls fDtor of the wrappers in vNode's subtree and unregisters them.
  void destroyWrappers(Node* vNode);
  // vObject was destroyed by someone else than the registry: stop owning it.
  void forget(cObject* vObject);
  void disableDtor(bool v) { mDtorDisabled = v; }
  bool dtorDisabled() const { return mDtorDisabled; }
  // Frees the wrappers removed during the turn, once no signal is being handled.
  void collect(int vDepth);
  // Room for the wrappers of a large module, so that wrapping it does not rehash.
  void reserve(std::size_t vCount) { mWrappers.reserve(vCount); }
  // Destroys every wrapper without fDtor (the stage is going).
  void clear();

 private:
  struct Registered {
    ElementPtr element;
    std::unique_ptr<cObject> owner;
  };

  Runtime& mRuntime;
  std::unordered_map<const cObject*, Registered> mWrappers;
  std::vector<std::unique_ptr<cObject>> mGraveyard;
  std::vector<std::unique_ptr<cObject>> mDying;  // the turn being freed
  bool mCollecting = false;
  bool mDtorDisabled = false;
};
