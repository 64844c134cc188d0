// The scheduler: one list of due items (timers, players, transitions, sounds, the microphone,
// the tick of clips that play by themselves), fired in time order on the loop's clock.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "DueItem.h"
#include "SoundProbe.h"
#include "cSys.h"

class ClipTickItem;
class MicItem;
class Node;
class Runtime;

class Scheduler {
 public:
  explicit Scheduler(Runtime& vRuntime);
  ~Scheduler();

  Runtime& runtime() const { return mRuntime; }
  double now() const;
  SoundProbe& probe() { return mProbe; }

  void startPlayer(cObject* vTarget, const std::string& vSignal, const ElementPtr& vClip,
                   const Value& vFrom, const Value& vTo, bool vPlayOn);
  void endPlayer(const Node* vClip);
  void startTimer(cObject* vTarget, const std::string& vSignal, double vMs, int vCount,
                  double vFirstDelay);
  void endTimer(cObject* vTarget, const std::string& vSignal);
  void startSound(cObject* vTarget, const std::string& vSignal,
                  const std::vector<std::string>& vNames, int vRepeats);
  void endSound(cObject* vTarget, const std::string& vSignal);
  void startTransit(cObject* vTarget, const std::string& vSignal, cObject* vObject,
                    const std::string& vProperty, const Easing& vEasing, double vFrom, double vTo,
                    double vMs);
  void endTransit(cObject* vTarget, const std::string& vSignal);
  void startMic(cObject* vTarget, const std::string& vSignal, const std::string& vPath, double vMs);
  void endMic();
  // A clip that plays by itself joins or leaves the clip tick.
  void setPlaying(Node* vClip, bool vPlaying);
  std::vector<std::string> playingSounds() const;

  // Fires what is due at vNow: first the leading items, then, in time order, the items that
  // existed when the pass began (what they start waits for the next pass). Returns whether
  // anything fired.
  bool pass(double vNow);
  // The earliest time an item is due, or infinity.
  double nextDue() const;
  // Drops every item that answers or moves vObject.
  void purge(const cObject* vObject);
  // Ends everything (the runtime stops): sounds stop, the microphone ends.
  void clear();
  // Forgets the clips that play (their elements go with the stage).
  void clearClips();

  // Ends vItem before it finished: it lets go of what it holds.
  void cancel(DueItem& vItem);

 private:
  void add(std::unique_ptr<DueItem> vItem);
  void cancelKind(DueItem::Kind vKind, const cObject* vTarget, const std::string& vSignal);
  // Lets go of ended items, unless one is firing and may still read itself, or an outer pass
  // walks the list.
  void compact();
  void fire(DueItem& vItem);
  int resolveFrame(const Node& vClip, const Value& vFrame) const;

  Runtime& mRuntime;
  std::vector<std::unique_ptr<DueItem>> mItems;
  ClipTickItem* mClips;     // always in the list
  MicItem* mMic = nullptr;  // the recording's limit while one runs
  std::uint64_t mSeq = 0;
  int mFiring = 0;
  int mPasses = 0;
  bool mEnded = false;
  SoundProbe mProbe;
};
