// The loop's own work: starting and stopping the stage, the tree's hooks, the travel of signals,
// the pass over what is due, and the store, messages and trace.
#include "Runtime.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>

#include "Error.h"
#include "cObject.h"

namespace fs = std::filesystem;

namespace {
// No clock time reaches this, so a message given a negative duration stays until it is replaced,
// and nextDue() takes no wake-up from it.
constexpr double kNever = std::numeric_limits<double>::infinity();
// Bounds settle(), where a chain of signals that are always due now would otherwise loop for good.
constexpr int kMaxPasses = 100000;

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
  // Runs before the settings and the clock are replaced, so the old run is torn down under its
  // own.
  stop();
  mSettings = vSettings;
  mClock = std::move(vClock);
  mRoot = std::make_shared<Node>(ElementKind::Container, nullptr, nullptr, this);
  mRoot->setName("Main");
  mRegistry.reserve(1 << 15);
  mExit = false;
  mDirty = true;
  mRenderCount = 0;
}

// The order matters: modules end and queued work goes while the tree still stands, then the tree
// is emptied, then the registry, and the backends go last. The clock stays until start() replaces
// it.
void Runtime::stop() {
  mModules.joinReaders();
  // Readers are joined even when no stage was started, since a preload does not need one.
  if (!mRoot) return;
  mModules.endAll();
  mDeferred.clear();
  mDeferredHead = 0;
  mScheduler.clear();
  mInput.clear();
  while (mRoot->numChildren() > 0) mRoot->removeChild(mRoot->childAt(0).get());
  mRegistry.clear();
  mRegistry.collect(mDepth);
  mScheduler.clearClips();
  mModules.clearClasses();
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
  mCursor = {};
  mHost = {};
}

bool Runtime::render() {
  if (!mDirty) return false;
  // Cleared before drawing, so a change marked while the display presents is kept for the next
  // call.
  mDirty = false;
  ++mRenderCount;
  if (mDisplay) mDisplay->present(*mRoot);
  return true;
}

// ---- tree hooks ----

void Runtime::childJoined(const std::shared_ptr<Node>& vChild) {
  // The wrapper must exist before Signal_Added is sent, because the signal is delivered at once
  // and not queued.
  if (!vChild->onStage()) return;
  if (!vChild->wrapper) mRegistry.create(vChild);
  dispatch(wrapperFor(vChild.get()), cBase::Signal_Added, Value(ElementPtr(vChild)), false);
}

void Runtime::childLeaving(const std::shared_ptr<Node>& vChild) {
  if (vChild->onStage())
    dispatch(wrapperFor(vChild.get()), cBase::Signal_Removed, Value(ElementPtr(vChild)), false);
}

void Runtime::childLeft(const std::shared_ptr<Node>& vChild) {
  mInput.childLeft(*vChild);
  if (!mRegistry.dtorDisabled()) mRegistry.destroyWrappers(vChild.get());
}

void Runtime::setPlaying(Node* vClip, bool vPlaying) {
  mScheduler.setPlaying(vClip, vPlaying);
}

// Queued signals lose their target but keep their place, because drain() reads the queue by index;
// deliver() then ignores the null target.
void Runtime::purge(cObject* vObject) {
  for (auto& t : mLoaderTargets)
    if (*t == vObject) *t = nullptr;
  // A count of one means only this list still holds the cell, so no pending answer can read it.
  std::erase_if(mLoaderTargets, [](const auto& t) { return t.use_count() == 1; });
  for (std::size_t i = mDeferredHead; i < mDeferred.size(); ++i)
    if (mDeferred[i].target == vObject) mDeferred[i].target = nullptr;
  mScheduler.purge(vObject);
  mInput.purge(vObject);
  mModules.purge(vObject);
}

std::shared_ptr<cObject*> Runtime::loaderTarget(cObject* vTarget) {
  auto t = std::make_shared<cObject*>(vTarget);
  mLoaderTargets.push_back(t);
  return t;
}

// ---- delivery ----

void Runtime::deliver(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  if (!vTarget) return;
  const bool outermost = mDepth == 0;
  DepthGuard guard(mDepth);
  // Only the call that starts at depth 0 catches faults. A signal sent from within a handler sees
  // a depth of at least 1 and lets the error rise to that outer call.
  if (!outermost) {
    travel(vTarget, vSignal, vData);
    return;
  }
  // A fault of a module's artwork or code, raised anywhere in the handling of one signal, ends
  // that module alone when another module started it and waits for it (an activity over the
  // menu); a module on its own still stops the program with the fault.
  try {
    travel(vTarget, vSignal, vData);
  } catch (const Error& e) {
    if (!mModules.endFaulted(e.what())) throw;
  }
}

void Runtime::travel(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  if (mRecording) {
    auto e = elementOf(vTarget);
    mRecorded.push_back((e ? e->name() : std::string("?")) + ":" + vSignal);
  }
  // The target hears the signal first, and a false return stops it there. The element is looked up
  // only afterwards, as the handler may have destroyed the wrapper.
  if (!vTarget->fOnSignal(vTarget, vSignal, vData)) return;
  auto element = mRegistry.elementOf(vTarget);
  if (!element) return;
  // The signal travels up through the wrappers of the ancestors, passing over bare elements.
  std::shared_ptr<Node> at = std::static_pointer_cast<Node>(std::move(element));
  while (true) {
    Node* parent = at->parentNode();
    if (!parent) return;
    // The shared hold keeps this ancestor alive while its handler runs, even if the handler takes
    // it out of the tree.
    at = std::static_pointer_cast<Node>(parent->shared_from_this());
    if (cObject* w = at->wrapper) {
      // Ancestors are told the original target, not themselves.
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
    // Moved out and counted as read before delivery: the handler may queue more, which can
    // reallocate the vector, or drain the rest itself and reset the head to 0.
    Pending p = std::move(mDeferred[mDeferredHead++]);
    deliver(p.target, p.signal, p.data);
  }
  mDeferred.clear();
  mDeferredHead = 0;
  mRegistry.collect(mDepth);
}

// ---- the pass ----

double Runtime::clipInterval() const {
  return 1000.0 / mModules.frameRate();
}

double Runtime::nextDue() const {
  double due = mScheduler.nextDue();
  if (!mMessage.empty()) due = std::min(due, mMessageUntil);
  // Signals still queued count as due now, so settle() does not return while some wait.
  if (mDeferredHead < mDeferred.size()) due = std::min(due, mClock->now());
  return due;
}

bool Runtime::pass() {
  // Drained before and after the poll, so that waiting signals go ahead of network answers, and
  // what those answers queue goes ahead of the scheduler's items.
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

// Steps from one due time to the next instead of jumping: at time 0 with items due at 30 and 70,
// advancing by 100 settles at 0, 30, 70 and 100, so handlers read the time their item was due.
void Runtime::advance(double vMs) {
  auto* clock = dynamic_cast<VirtualClock*>(mClock.get());
  if (!clock) throw Error("runtime: only a virtual clock can be advanced");
  double target = clock->now() + vMs;
  settle();
  while (true) {
    double due = nextDue();
    if (due > target) break;
    // An overdue item must not turn the clock back.
    clock->set(std::max(clock->now(), due));
    settle();
  }
  clock->set(target);
  settle();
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
  // A duration of 0 lets the message expire in the next pass; an empty text takes it down at once.
  mMessageUntil = vMs < 0 ? kNever : mClock->now() + vMs;
  markDirty();
}

void Runtime::trace(const std::string& vText) {
  mTraceLines.push_back(vText);
  // The 1001st line drops the oldest 500 and leaves 501; the file keeps them all.
  if (mTraceLines.size() > 1000) mTraceLines.erase(mTraceLines.begin(), mTraceLines.begin() + 500);
  // The error code form does not throw on failure, so a trace that cannot be written is left out
  // of the file without disturbing the caller.
  std::error_code ec;
  fs::create_directories(privateStorage(), ec);
  std::ofstream out(fs::path(privateStorage()) / "trace.log", std::ios::app);
  if (out) out << vText << '\n';
}
