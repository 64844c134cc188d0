// The loop's inner working: the registry, travel of signals, the scheduler, input and modules.
#include "Runtime.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>

#include "Error.h"
#include "cObject.h"

namespace fs = std::filesystem;

namespace {
constexpr double kNever = std::numeric_limits<double>::infinity();
constexpr int kMaxPasses = 100000;

std::shared_ptr<Node> asNode(const ElementPtr& e) {
  return std::static_pointer_cast<Node>(e);
}

// Keeps the nesting depth right when a handler throws.
struct DepthGuard {
  int& depth;
  explicit DepthGuard(int& d) : depth(d) { ++depth; }
  ~DepthGuard() { --depth; }
};
}  // namespace

Runtime& Runtime::get() {
  static Runtime instance;
  return instance;
}

void Runtime::start(const Settings& vSettings, std::unique_ptr<Clock> vClock) {
  stop();
  mSettings = vSettings;
  mClock = std::move(vClock);
  mRoot = std::make_shared<Node>(ElementKind::Container, nullptr, nullptr);
  mRoot->setName("Main");
  mWrappers.reserve(1 << 15);
  mExit = false;
  mDirty = true;
  mRenderCount = 0;
}

void Runtime::stop() {
  // A reading nobody took ends here, its fault with it.
  for (auto& [_, p] : mPreloads) p.reader.join();
  mPreloads.clear();
  for (auto& r : mReaders) r.join();
  mReaders.clear();
  if (!mRoot) return;
  while (!mModules.empty()) endTopModule({}, false);
  mDeferred.clear();
  mDeferredHead = 0;
  mScheduler.clear();
  mDrag = {};
  mOver.reset(), mDown.reset(), mFocus.reset();
  while (mRoot->numChildren() > 0) mRoot->removeChild(mRoot->childAt(0).get());
  // Wrappers that were kept out of the tree (destruction suspended) die with the stage.
  std::vector<std::unique_ptr<cObject>> owned;
  for (auto& [obj, reg] : mWrappers) {
    asNode(reg.element)->wrapper = nullptr;
    owned.push_back(std::move(reg.owner));
  }
  mWrappers.clear();
  owned.clear();
  collect();
  mScheduler.clearClips();
  mClasses.clear();
  mRoot.reset();
  mStore.reset();
  mHttp.reset();
  mSoundOut.reset();
  mMic.reset();
  mSecrets.reset();
  mDisplay.reset();
  mMessage.clear();
  mTraceLines.clear();
  mRecorded.clear();
  mRecording = false;
  mDtorDisabled = false;
  mCursor = {};
  mHost = {};
}

bool Runtime::render() {
  if (!mDirty) return false;
  mDirty = false;
  ++mRenderCount;
  if (mDisplay) mDisplay->present(*mRoot);
  return true;
}

// ---- tree hooks ----

void Runtime::childJoined(const std::shared_ptr<Node>& vChild) {
  if (!vChild->onStage()) return;
  if (!vChild->wrapper) create(vChild);
  dispatch(wrapperFor(vChild.get()), cBase::Signal_Added, Value(ElementPtr(vChild)), false);
}

void Runtime::childLeaving(const std::shared_ptr<Node>& vChild) {
  if (vChild->onStage())
    dispatch(wrapperFor(vChild.get()), cBase::Signal_Removed, Value(ElementPtr(vChild)), false);
}

void Runtime::childLeft(const std::shared_ptr<Node>& vChild) {
  for (auto* n : {&mOver, &mDown, &mFocus})
    if (*n && vChild->contains(n->get())) n->reset();
  if (!mDtorDisabled) destroyWrappers(vChild.get());
}

void Runtime::setPlaying(Node* vClip, bool vPlaying) {
  mScheduler.setPlaying(vClip, vPlaying);
}

// ---- registry ----

cObject* Runtime::create(const ElementPtr& vElement) {
  auto node = asNode(vElement);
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

void Runtime::addObject(cObject* vObject, const ElementPtr& vElement) {
  auto node = asNode(vElement);
  if (!vObject || !node) return;
  if (node->wrapper && node->wrapper != vObject) removeObject(node->wrapper, vElement);
  auto& reg = mWrappers[vObject];
  if (reg.element && reg.element != vElement) asNode(reg.element)->wrapper = nullptr;
  reg.element = vElement;
  if (!reg.owner) reg.owner.reset(vObject);
  node->wrapper = vObject;
}

void Runtime::removeObject(cObject* vObject, const ElementPtr&) {
  auto it = mWrappers.find(vObject);
  if (it == mWrappers.end()) return;
  auto node = asNode(it->second.element);
  if (node->wrapper == vObject) node->wrapper = nullptr;
  // Freed at the end of the turn: handlers further up the stack may still hold the pointer.
  mGraveyard.push_back(std::move(it->second.owner));
  mWrappers.erase(it);
  purge(vObject);
}

ElementPtr Runtime::elementOf(const cObject* vObject) const {
  auto it = mWrappers.find(vObject);
  return it == mWrappers.end() ? nullptr : it->second.element;
}

cObject* Runtime::wrapperFor(const Node* vNode) const {
  for (const Node* n = vNode; n; n = n->parentNode())
    if (n->wrapper) return n->wrapper;
  return nullptr;
}

void Runtime::destroyWrappers(Node* vNode) {
  auto keep = std::static_pointer_cast<Node>(vNode->shared_from_this());
  if (cObject* w = vNode->wrapper) {
    w->fDtor();
    if (vNode->wrapper == w) removeObject(w, keep);
  }
  // What the wrappers' own fDtor did not reach (children of unwrapped containers).
  for (const auto& c : vNode->children()) destroyWrappers(c.get());
}

void Runtime::forget(cObject* vObject) {
  if (!vObject) return;
  purge(vObject);
  if (auto it = mWrappers.find(vObject); it != mWrappers.end()) {
    // Destroyed by someone else than the registry: stop owning it.
    (void)it->second.owner.release();
    asNode(it->second.element)->wrapper = nullptr;
    mWrappers.erase(it);
  }
}

void Runtime::purge(cObject* vObject) {
  for (auto& t : mLoaderTargets)
    if (*t == vObject) *t = nullptr;
  std::erase_if(mLoaderTargets, [](const auto& t) { return t.use_count() == 1; });
  for (std::size_t i = mDeferredHead; i < mDeferred.size(); ++i)
    if (mDeferred[i].target == vObject) mDeferred[i].target = nullptr;
  mScheduler.purge(vObject);
  if (mDrag.active && (mDrag.target == vObject || mDrag.element == vObject)) mDrag = {};
  for (auto& m : mModules) {
    if (m.caller == vObject) m.caller = nullptr;
    if (m.controller == vObject) m.controller = nullptr;
  }
}

std::shared_ptr<cObject*> Runtime::loaderTarget(cObject* vTarget) {
  auto t = std::make_shared<cObject*>(vTarget);
  mLoaderTargets.push_back(t);
  return t;
}

void Runtime::collect() {
  if (mDepth > 0) return;
  while (!mGraveyard.empty()) {
    auto dead = std::move(mGraveyard);
    dead.clear();
  }
}

// ---- delivery ----

void Runtime::deliver(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  if (!vTarget) return;
  DepthGuard guard(mDepth);
  if (mRecording) {
    auto e = elementOf(vTarget);
    mRecorded.push_back((e ? e->name() : std::string("?")) + ":" + vSignal);
  }
  if (!vTarget->fOnSignal(vTarget, vSignal, vData)) return;
  auto it = mWrappers.find(vTarget);
  if (it == mWrappers.end()) return;
  // The signal travels up through the wrappers of the ancestors, passing over bare elements.
  std::shared_ptr<Node> at = asNode(it->second.element);
  while (true) {
    Node* parent = at->parentNode();
    if (!parent) return;
    at = std::static_pointer_cast<Node>(parent->shared_from_this());
    if (cObject* w = at->wrapper) {
      if (!w->fOnSignal(vTarget, vSignal, vData)) return;
    }
  }
}

void Runtime::dispatch(cObject* vTarget, const std::string& vSignal, const Value& vData,
                       bool vDeferred) {
  if (!vTarget || vSignal.empty()) return;
  if (vDeferred)
    mDeferred.push_back({vTarget, vSignal, vData});
  else
    deliver(vTarget, vSignal, vData);
}

void Runtime::drain() {
  // A vector read from the front keeps its room from turn to turn: no allocation per signal.
  while (mDeferredHead < mDeferred.size()) {
    Pending p = std::move(mDeferred[mDeferredHead++]);
    deliver(p.target, p.signal, p.data);
  }
  mDeferred.clear();
  mDeferredHead = 0;
  collect();
}

// ---- scheduler ----

double Runtime::clipInterval() const {
  double rate = mModules.empty() ? 24.0 : mModules.back().data->frameRate;
  return 1000.0 / rate;
}

double Runtime::nextDue() const {
  double due = mScheduler.nextDue();
  if (!mMessage.empty()) due = std::min(due, mMessageUntil);
  if (mDeferredHead < mDeferred.size()) due = std::min(due, mClock->now());
  return due;
}

bool Runtime::pass() {
  drain();
  if (mHttp) mHttp->poll();
  drain();
  double now = mClock->now();
  bool fired = mScheduler.pass(now);
  if (!mMessage.empty() && now >= mMessageUntil) {
    mMessage.clear();
    markDirty();
  }
  return fired;
}

void Runtime::settle() {
  for (int i = 0; i < kMaxPasses; ++i) {
    pass();
    if (nextDue() > mClock->now()) return;
  }
  throw Error("runtime: signals keep arriving without time passing");
}

void Runtime::advance(double vMs) {
  auto* clock = dynamic_cast<VirtualClock*>(mClock.get());
  if (!clock) throw Error("runtime: only a virtual clock can be advanced");
  double target = clock->now() + vMs;
  settle();
  while (true) {
    double due = nextDue();
    if (due > target) break;
    clock->set(std::max(clock->now(), due));
    settle();
  }
  clock->set(target);
  settle();
}

// ---- drags ----

void Runtime::startDrag(cObject* vTarget, const std::string& vDrag, const std::string& vDrop,
                        const Definition& vCursor, cObject* vElement) {
  auto e = asNode(elementOf(vElement));
  if (!e) throw Error("cSys.fStartDrag() no element");
  mDrag.active = true;
  mDrag.target = vTarget;
  mDrag.element = vElement;
  mDrag.drag = vDrag;
  mDrag.drop = vDrop;
  mDrag.oldPos = {e->x(), e->y()};
  Node* parent = e->parentNode();
  mDrag.startMouse = parent ? parent->globalToLocal(mMouse) : mMouse;
  if (vCursor) mCursor = vCursor;
}

void Runtime::endDrag() {
  mDrag = {};
}

Point Runtime::dragOffset() const {
  auto e = asNode(elementOf(mDrag.element));
  if (!mDrag.active || !e) return {};
  Node* parent = e->parentNode();
  Point now = parent ? parent->globalToLocal(mMouse) : mMouse;
  return {now.x - mDrag.startMouse.x, now.y - mDrag.startMouse.y};
}

// ---- input ----

std::shared_ptr<Node> Runtime::pickIn(const std::shared_ptr<Node>& c, Point p) const {
  if (auto sr = c->scrollRect()) {
    if (!Rect{0, 0, sr->width, sr->height}.contains(p)) return nullptr;
    p = {p.x + sr->x, p.y + sr->y};
  }
  const auto& kids = c->children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    const auto& child = *it;
    const Matrix m = child->localMatrix();
    if (!child->visible() || m.singular()) continue;
    Point q = m.inverted().apply(p);
    if (child->isContainer()) {
      if (!child->mouseChildren()) {
        if (child->mouseEnabled() && child->hitsDrawing(q)) return child;
        continue;
      }
      if (auto t = pickIn(child, q)) return t;
    } else if (child->kind() == ElementKind::Text) {
      if (child->mouseEnabled() && child->hitsDrawing(q)) return child;
    } else if (child->hitsDrawing(q) && c->mouseEnabled() && c != mRoot) {
      // Shapes and bitmaps are the drawing of their container, which takes the input.
      return c;
    }
  }
  return nullptr;
}

std::shared_ptr<Node> Runtime::pick(Point vStage) const {
  return pickIn(mRoot, vStage);
}

void Runtime::sendPointer(const std::shared_ptr<Node>& vNode, const std::string& vSignal) {
  if (vNode) deliver(wrapperFor(vNode.get()), vSignal, Value(ElementPtr(vNode)));
}

void Runtime::pointerMove(Point vStage) {
  mMouse = vStage;
  auto target = pick(vStage);
  if (target != mOver) {
    auto old = mOver;
    mOver = target;
    sendPointer(old, cBase::Signal_MouseOut);
    sendPointer(target, cBase::Signal_MouseOver);
  }
  if (mDrag.active) deliver(mDrag.target, mDrag.drag, Value(mDrag.element));
  sendPointer(target, cBase::Signal_MouseMove);
  drain();
}

void Runtime::pointerDown(Point vStage) {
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
  drain();
}

void Runtime::pointerUp(Point vStage) {
  pointerMove(vStage);
  auto pressed = std::move(mDown);
  mDown.reset();
  sendPointer(mOver, cBase::Signal_MouseUp);
  if (mDrag.active) {
    // The release that ends a drag raises no click.
    cObject* target = mDrag.target;
    cObject* element = mDrag.element;
    std::string drop = mDrag.drop;
    mDrag = {};
    deliver(target, drop, Value(element));
  } else if (pressed && pressed == mOver) {
    sendPointer(pressed, cBase::Signal_Click);
  }
  drain();
}

void Runtime::setFocus(const std::shared_ptr<Node>& vNode) {
  if (vNode == mFocus) return;
  auto old = mFocus;
  mFocus = vNode;
  sendPointer(old, cBase::Signal_FocusOut);
  sendPointer(vNode, cBase::Signal_FocusIn);
}

void Runtime::keyDown(const std::string& vKey, const std::string& vText) {
  if (vKey == "Tab") {
    // Keyboard focus moves through the tab order: tab indices first, then tree order.
    std::vector<std::shared_ptr<Node>> order;
    std::function<void(const std::shared_ptr<Node>&)> walk = [&](const std::shared_ptr<Node>& n) {
      if (!n->visible()) return;
      if (n->tabEnabled()) order.push_back(n);
      for (const auto& c : n->children()) walk(c);
    };
    walk(mRoot);
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
      int ia = a->tabIndex() < 0 ? std::numeric_limits<int>::max() : a->tabIndex();
      int ib = b->tabIndex() < 0 ? std::numeric_limits<int>::max() : b->tabIndex();
      return ia < ib;
    });
    if (!order.empty()) {
      auto it = std::find(order.begin(), order.end(), mFocus);
      setFocus(it == order.end() || ++it == order.end() ? order.front() : *it);
    }
    drain();
    return;
  }
  cObject* target = mFocus ? wrapperFor(mFocus.get()) : topModule();
  if (mFocus && mFocus->kind() == ElementKind::Text && mFocus->typeKey(vKey, vText))
    deliver(target, cBase::Signal_Change, Value(ElementPtr(mFocus)));
  deliver(target, cBase::Signal_KeyDown, Value(vKey));
  drain();
}

void Runtime::keyUp(const std::string& vKey) {
  cObject* target = mFocus ? wrapperFor(mFocus.get()) : topModule();
  deliver(target, cBase::Signal_KeyUp, Value(vKey));
  drain();
}

// ---- modules ----

void Runtime::registerClass(const ClassDefinition& vClass) {
  for (auto& c : mClasses)
    if (c.name == vClass.name) {
      c = vClass;
      return;
    }
  mClasses.push_back(vClass);
}

const ClassDefinition* Runtime::findClass(const std::string& vName) const {
  for (const auto& c : mClasses)
    if (c.name == vName) return &c;
  return nullptr;
}

std::shared_ptr<ModuleData> Runtime::loadModule(const std::string& vClass,
                                                const std::string& vFile) {
  // A file URL names a module unpacked into private storage (the expansion archive's folder);
  // it may not lead outside that folder, as other names may not leave the course folder.
  static const std::string kFileUrl = "file://";
  std::shared_ptr<ModuleData> data;
  if (vFile.compare(0, kFileUrl.size(), kFileUrl) == 0) {
    fs::path storage = fs::weakly_canonical(fs::path(privateStorage()));
    fs::path file =
        fs::weakly_canonical(fs::path(vFile.substr(kFileUrl.size()))).lexically_relative(storage);
    if (file.empty() || *file.begin() == "..")
      throw Error("module \"" + vFile + "\" lies outside the private storage " + storage.string());
    data = ModuleLoader(storage.string()).load(file.generic_string());
  } else if (auto pre = mPreloads.find(vFile); pre != mPreloads.end()) {
    Preload reading = std::move(pre->second);
    mPreloads.erase(pre);
    mReaders.push_back(std::move(reading.reader));
    data = reading.data.get();
  } else {
    data = ModuleLoader(mSettings.get("course")).load(vFile);
  }
  std::string cls = vClass.empty() ? data->className : vClass;
  data->classDef = findClass(cls);
  if (!data->classDef && !vClass.empty()) throw Error("cSys.fStartModule() no class " + vClass);
  return data;
}

void Runtime::preloadModule(const std::string& vFile) {
  if (mPreloads.count(vFile)) return;
  std::promise<std::shared_ptr<ModuleData>> promise;
  Preload& p = mPreloads[vFile];
  p.data = promise.get_future();
  p.reader = std::thread(
      [course = mSettings.get("course"), vFile, promise = std::move(promise)]() mutable {
        try {
          promise.set_value(ModuleLoader(course).load(vFile));
        } catch (...) {
          promise.set_exception(std::current_exception());
        }
#if defined(__GLIBC__)
        // The parsed document was freed in this thread's own heap, which the loop never
        // allocates from: its pages go back, after the module is handed over.
        malloc_trim(0);
#endif
      });
}

void Runtime::startModule(const std::string& vClass, const std::string& vFile,
                          const std::string& vMode, cObject* vCaller, const std::string& vSignal) {
  auto data = loadModule(vClass, vFile);
  if (!data->classDef)
    throw Error("cSys.fStartModule() " + vFile + " names no known controller class \"" +
                data->className + "\"");
  auto root = Node::instantiate(data, data->symbol(data->rootName), nullptr);
  root->url = data->url;
  root->setName(data->rootName);
  if (vMode != cBase::StartAs_Gosub && !mModules.empty()) endTopModule({}, false);
  // The module is listed before its controller is built, so that its own symbols (cursors)
  // are found while its elements are wrapped.
  mModules.push_back(
      {data, root, nullptr, vMode == cBase::StartAs_Gosub ? vCaller : nullptr, vSignal, vMode});
  cObject* controller = nullptr;
  try {
    controller = data->classDef->construct(root);
  } catch (...) {
    std::erase_if(mModules, [&](const RunningModule& m) { return m.root == root; });
    throw;
  }
  if (root->wrapper != controller) addObject(controller, root);
  for (auto& m : mModules)
    if (m.root == root) m.controller = controller;
  mRoot->addChildAt(root, -1);
  dispatch(controller, cBase::Signal_Start, vCaller ? Value(vCaller) : Value(), true);
}

void Runtime::endTopModule(const Value& vData, bool vAnswer) {
  RunningModule m = mModules.back();
  if (m.controller) deliver(m.controller, cBase::Signal_End, {});
  // "End" may have started another module on top; end this one wherever it stands.
  auto it = std::find_if(mModules.begin(), mModules.end(),
                         [&](const RunningModule& r) { return r.root == m.root; });
  if (it == mModules.end()) return;
  mModules.erase(it);
  if (Node* parent = m.root->parentNode())
    parent->removeChild(m.root.get());
  else
    destroyWrappers(m.root.get());
  if (vAnswer && m.caller && !m.signal.empty()) dispatch(m.caller, m.signal, vData, true);
}

void Runtime::endModule(const Value& vData) {
  if (!mModules.empty()) endTopModule(vData, true);
}

void Runtime::startLoader(cObject* vTarget, const std::string& vSignal, const std::string& vFile) {
  auto data = loadModule("", vFile);
  auto root = Node::instantiate(data, data->symbol(data->rootName), nullptr);
  root->url = data->url;
  root->setName(data->rootName);
  dispatch(vTarget, vSignal, Value(ElementPtr(root)), true);
}

std::shared_ptr<const Symbol> Runtime::findSymbol(const std::string& vName,
                                                  const ModuleData** vOwner) const {
  for (auto it = mModules.rbegin(); it != mModules.rend(); ++it) {
    if (auto s = it->data->symbol(vName)) {
      if (vOwner) *vOwner = it->data.get();
      return s;
    }
  }
  return nullptr;
}

std::string Runtime::findSound(const std::string& vName) const {
  auto s = findSymbol(vName);
  if (s && s->type == Symbol::Type::Sound) return s->file;
  bool plain = !vName.empty() && vName.find('/') == std::string::npos &&
               vName.find('\\') == std::string::npos && vName != "..";
  if (plain) {
    for (auto it = mModules.rbegin(); it != mModules.rend(); ++it) {
      fs::path p = fs::path(it->data->folder) / vName;
      if (fs::is_regular_file(p)) return p.string();
    }
    fs::path rec = fs::path(privateStorage()) / vName;
    if (fs::is_regular_file(rec)) return rec.string();
  }
  throw Error("cSys.fStartSound() no " + vName);
}

// ---- store, messages, trace ----

Store& Runtime::store() {
  if (!mStore) {
    fs::create_directories(privateStorage());
    mStore = std::make_unique<Store>((fs::path(privateStorage()) / "store.db").string());
  }
  return *mStore;
}

void Runtime::setMessage(const std::string& vText, double vMs) {
  mMessage = vText;
  mMessageUntil = vMs < 0 ? kNever : mClock->now() + vMs;
  markDirty();
}

void Runtime::trace(const std::string& vText) {
  mTraceLines.push_back(vText);
  if (mTraceLines.size() > 1000) mTraceLines.erase(mTraceLines.begin(), mTraceLines.begin() + 500);
  std::error_code ec;
  fs::create_directories(privateStorage(), ec);
  std::ofstream out(fs::path(privateStorage()) / "trace.log", std::ios::app);
  if (out) out << vText << '\n';
}
