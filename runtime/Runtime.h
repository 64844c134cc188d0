// The one loop behind cSys: the stage, its backends and signal delivery; the registry, the
// scheduler, input and the module host do the rest. One thread; what waits reads the clock.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Clock.h"
#include "Display.h"
#include "HttpBackend.h"
#include "Input.h"
#include "MicBackend.h"
#include "ModuleHost.h"
#include "Node.h"
#include "Scheduler.h"
#include "SecretBackend.h"
#include "Settings.h"
#include "SoundBackend.h"
#include "Store.h"
#include "WrapperRegistry.h"
#include "cSys.h"

class cObject;

class Runtime final : public Stage {
 public:
  static Runtime& get();

  // Starts afresh: a new stage, the settings given, the clock given. Ends what ran before.
  void start(const Settings& vSettings, std::unique_ptr<Clock> vClock);
  // Destroys every wrapper, module and queued thing.
  void stop();
  bool started() const { return mRoot != nullptr; }

  Node* stageRoot() const { return mRoot.get(); }
  const std::shared_ptr<Node>& rootNode() const { return mRoot; }
  const Settings& settings() const { return mSettings; }
  Clock& clock() { return *mClock; }
  void setDisplay(std::unique_ptr<Display> v) { mDisplay = std::move(v); }
  Display* display() const { return mDisplay.get(); }
  void setHttp(std::unique_ptr<HttpBackend> v) { mHttp = std::move(v); }
  HttpBackend* http() { return mHttp.get(); }
  void setSound(std::unique_ptr<SoundBackend> v) { mSoundOut = std::move(v); }
  SoundBackend* sound() { return mSoundOut.get(); }
  void setMic(std::unique_ptr<MicBackend> v) { mMic = std::move(v); }
  MicBackend* mic() { return mMic.get(); }
  void setSecrets(std::unique_ptr<SecretBackend> v) { mSecrets = std::move(v); }
  SecretBackend* secrets() { return mSecrets.get(); }

  // Redrawing.
  void markDirty() override { mDirty = true; }
  bool dirty() const { return mDirty; }
  // Draws when something changed; returns whether it drew.
  bool render();
  int renderCount() const { return mRenderCount; }

  // The stage's hooks, from the elements on it.
  void childJoined(const std::shared_ptr<Node>& vChild) override;
  void childLeaving(const std::shared_ptr<Node>& vChild) override;
  void childLeft(const std::shared_ptr<Node>& vChild) override;
  void setPlaying(Node* vClip, bool vPlaying) override;
  const Node* root() const override { return mRoot.get(); }

  // Registry.
  WrapperRegistry& registry() { return mRegistry; }
  cObject* create(const ElementPtr& vElement) { return mRegistry.create(vElement); }
  void addObject(cObject* vObject, const ElementPtr& vElement) {
    mRegistry.addObject(vObject, vElement);
  }
  void removeObject(cObject* vObject, const ElementPtr&) { mRegistry.removeObject(vObject); }
  cObject* objectOf(const Node* vNode) const { return vNode ? vNode->wrapper : nullptr; }
  ElementPtr elementOf(const cObject* vObject) const { return mRegistry.elementOf(vObject); }
  void disableDtor(bool v) { mRegistry.disableDtor(v); }
  void forget(cObject* vObject) { mRegistry.forget(vObject); }
  // Drops every queued or running thing aimed at vObject.
  void purge(cObject* vObject);
  // A target for a network answer that reads null once the target is gone.
  std::shared_ptr<cObject*> loaderTarget(cObject* vTarget);
  // The wrapper of vNode or of its nearest wrapped ancestor.
  cObject* wrapperFor(const Node* vNode) const { return mRegistry.wrapperFor(vNode); }

  // Delivery. deliver hands the signal over now, nested in the caller, even with no name.
  void deliver(cObject* vTarget, const std::string& vSignal, const Value& vData);
  // The signal to vTarget and on up through the wrappers of its ancestors while they pass it.
  void travel(cObject* vTarget, const std::string& vSignal, const Value& vData);
  void dispatch(cObject* vTarget, const std::string& vSignal, const Value& vData, bool vDeferred);
  void drain();

  // Scheduler.
  void startPlayer(cObject* vTarget, const std::string& vSignal, const ElementPtr& vClip,
                   const Value& vFrom, const Value& vTo, bool vPlayOn) {
    mScheduler.startPlayer(vTarget, vSignal, vClip, vFrom, vTo, vPlayOn);
  }
  void endPlayer(const Node* vClip) { mScheduler.endPlayer(vClip); }
  void startTimer(cObject* vTarget, const std::string& vSignal, double vMs, int vCount,
                  double vFirstDelay) {
    mScheduler.startTimer(vTarget, vSignal, vMs, vCount, vFirstDelay);
  }
  void endTimer(cObject* vTarget, const std::string& vSignal) {
    mScheduler.endTimer(vTarget, vSignal);
  }
  void startSound(cObject* vTarget, const std::string& vSignal,
                  const std::vector<std::string>& vNames, int vRepeats) {
    mScheduler.startSound(vTarget, vSignal, vNames, vRepeats);
  }
  void endSound(cObject* vTarget, const std::string& vSignal) {
    mScheduler.endSound(vTarget, vSignal);
  }
  void startTransit(cObject* vTarget, const std::string& vSignal, cObject* vObject,
                    const std::string& vProperty, const Easing& vEasing, double vFrom, double vTo,
                    double vMs) {
    mScheduler.startTransit(vTarget, vSignal, vObject, vProperty, vEasing, vFrom, vTo, vMs);
  }
  void endTransit(cObject* vTarget, const std::string& vSignal) {
    mScheduler.endTransit(vTarget, vSignal);
  }
  // Runs one pass over what is due now; returns whether anything fired.
  bool pass();
  // Passes until nothing is due at the current time.
  void settle();
  // The earliest time something is due, or a huge value.
  double nextDue() const;
  // Moves a virtual clock on by vMs, firing everything due on the way in time order.
  void advance(double vMs);
  // Records into vPath (in private storage) until endMic or vMs; vSignal answers at the limit.
  void startMic(cObject* vTarget, const std::string& vSignal, const std::string& vPath,
                double vMs) {
    mScheduler.startMic(vTarget, vSignal, vPath, vMs);
  }
  void endMic() { mScheduler.endMic(); }
  // Sounds whose timing the runtime keeps (the silent backend): name of each playing sound.
  std::vector<std::string> playingSounds() const { return mScheduler.playingSounds(); }
  // The time of one frame of the top module, at which clips that play by themselves move.
  double clipInterval() const;

  // Drags.
  void startDrag(cObject* vTarget, const std::string& vDrag, const std::string& vDrop,
                 const Definition& vCursor, cObject* vElement) {
    mInput.startDrag(vTarget, vDrag, vDrop, vCursor, vElement);
  }
  void endDrag() { mInput.endDrag(); }
  cObject* dragObject() const { return mInput.dragObject(); }
  Point dragOldPos() const { return mInput.dragOldPos(); }
  Point dragOffset() const { return mInput.dragOffset(); }

  // Input, in stage coordinates.
  void pointerMove(Point vStage) { mInput.pointerMove(vStage); }
  void pointerDown(Point vStage) { mInput.pointerDown(vStage); }
  void pointerUp(Point vStage) { mInput.pointerUp(vStage); }
  void keyDown(const std::string& vKey, const std::string& vText) { mInput.keyDown(vKey, vText); }
  void keyUp(const std::string& vKey) { mInput.keyUp(vKey); }
  Point mouse() const { return mInput.mouse(); }
  ElementPtr over() const { return mInput.over(); }
  ElementPtr down() const { return mInput.down(); }
  ElementPtr focus() const { return mInput.focus(); }
  void setFocus(const std::shared_ptr<Node>& vNode) { mInput.setFocus(vNode); }
  // The element that takes pointer input at a stage point.
  std::shared_ptr<Node> pick(Point vStage) const { return mInput.pick(vStage); }

  // Modules.
  void registerClass(const ClassDefinition& vClass) { mModules.registerClass(vClass); }
  const ClassDefinition* findClass(const std::string& vName) const {
    return mModules.findClass(vName);
  }
  void startModule(const std::string& vClass, const std::string& vFile, const std::string& vMode,
                   cObject* vCaller, const std::string& vSignal) {
    mModules.startModule(vClass, vFile, vMode, vCaller, vSignal);
  }
  // Starts reading a course module on a thread of its own, for the next start of that file to
  // take: the menu's is read while the window and the sound open.
  void preloadModule(const std::string& vFile) { mModules.preloadModule(vFile); }
  void endModule(const Value& vData) { mModules.endModule(vData); }
  void startLoader(cObject* vTarget, const std::string& vSignal, const std::string& vFile) {
    mModules.startLoader(vTarget, vSignal, vFile);
  }
  std::size_t moduleCount() const { return mModules.moduleCount(); }
  cObject* topModule() const { return mModules.topModule(); }
  // The running modules' controllers, from the bottom up.
  std::vector<cObject*> controllers() const { return mModules.controllers(); }
  void exit() { mExit = true; }
  bool exitRequested() const { return mExit; }
  // A symbol of a loaded module, from the top module down.
  std::shared_ptr<const Symbol> findSymbol(const std::string& vName,
                                           const ModuleData** vOwner = nullptr) const {
    return mModules.findSymbol(vName, vOwner);
  }
  // The file of a sound by name: a sound symbol, a file in a module's folder, or a recording.
  std::string findSound(const std::string& vName) const { return mModules.findSound(vName); }

  // Store, messages, trace, cursor, random.
  Store& store();
  void setMessage(const std::string& vText, double vMs);
  const std::string& message() const { return mMessage; }
  void trace(const std::string& vText);
  const std::vector<std::string>& traceLines() const { return mTraceLines; }
  void setCursor(const Definition& v) { mCursor = v; }
  // What the program asked of its host (orientation, keep-awake, audio mode, links opened).
  struct HostRequests {
    std::string orientation;
    bool keepAwake = false;
    std::string audioMode;
    std::vector<std::string> openedUrls;
  };
  HostRequests& host() { return mHost; }
  const Definition& cursor() const { return mCursor; }
  double random() { return std::uniform_real_distribution<double>(0.0, 1.0)(mRandom); }
  void seedRandom(unsigned v) { mRandom.seed(v); }
  std::string privateStorage() const { return mSettings.get("storage"); }

  // Every signal delivered, for tests: "target-name:signal". Off unless switched on.
  void recordSignals(bool v) { mRecording = v; }
  std::vector<std::string>& recordedSignals() { return mRecorded; }

 private:
  struct Pending {
    cObject* target;
    std::string signal;
    Value data;
  };

  Settings mSettings;
  std::unique_ptr<Clock> mClock;
  std::unique_ptr<Display> mDisplay;
  std::unique_ptr<HttpBackend> mHttp;
  std::unique_ptr<SoundBackend> mSoundOut;
  std::unique_ptr<MicBackend> mMic;
  std::unique_ptr<SecretBackend> mSecrets;
  std::unique_ptr<Store> mStore;
  std::shared_ptr<Node> mRoot;
  bool mDirty = true;
  int mRenderCount = 0;
  int mDepth = 0;

  std::vector<Pending> mDeferred;
  std::size_t mDeferredHead = 0;
  std::vector<std::shared_ptr<cObject*>> mLoaderTargets;
  WrapperRegistry mRegistry{*this};
  Scheduler mScheduler{*this};
  Input mInput{*this};
  ModuleHost mModules{*this};
  bool mExit = false;

  std::string mMessage;
  double mMessageUntil = 0;
  std::vector<std::string> mTraceLines;
  Definition mCursor;
  HostRequests mHost;
  std::mt19937 mRandom{std::random_device{}()};
  bool mRecording = false;
  std::vector<std::string> mRecorded;
};
