// The scheduler's list: starting and cancelling items, and the pass that fires what is due.
#include "Scheduler.h"

#include <algorithm>
#include <limits>

#include "ClipTickItem.h"
#include "Error.h"
#include "MicItem.h"
#include "Node.h"
#include "PlayerItem.h"
#include "Runtime.h"
#include "SoundItem.h"
#include "TimerItem.h"
#include "TransitItem.h"

namespace {
// Counts the items firing, so that none is freed while it may still read itself.
struct NestingGuard {
  int& depth;
  explicit NestingGuard(int& d) : depth(d) { ++depth; }
  ~NestingGuard() { --depth; }
};
}  // namespace

// The clip tick is an item like the others but lives as long as the scheduler. The list owns it
// and mClips only points to it, which is why clear() and the destructor pass over it.
Scheduler::Scheduler(Runtime& vRuntime) : mRuntime(vRuntime) {
  auto clips = std::make_unique<ClipTickItem>();
  mClips = clips.get();
  mItems.push_back(std::move(clips));
}

Scheduler::~Scheduler() {
  // A player may hold the last hold on a playing clip, which leaves the tick as it goes.
  for (auto& item : mItems)
    if (item.get() != mClips) item.reset();
}

double Scheduler::now() const {
  return mRuntime.clock().now();
}

void Scheduler::add(std::unique_ptr<DueItem> vItem) {
  // A pass walks the list by index; it lets go of ended items itself, between firings.
  if (mPasses == 0) compact();
  // Rises with each item added; pass() uses it both to order items due at the same time and to
  // tell new items from old.
  vItem->seq = ++mSeq;
  mItems.push_back(std::move(vItem));
}

// Only marks the item and lets it release what it holds; compact() frees it later, so cancelling
// is possible while the list is being walked or the item itself is firing. The mark is set before
// release(), so a cancel coming back from there returns at once.
void Scheduler::cancel(DueItem& vItem) {
  if (vItem.ended) return;
  vItem.ended = true;
  mEnded = true;
  vItem.release(*this);
}

void Scheduler::cancelKind(DueItem::Kind vKind, const cObject* vTarget,
                           const std::string& vSignal) {
  for (auto& item : mItems)
    if (item->kind == vKind && !item->ended && item->answers(vTarget, vSignal)) cancel(*item);
}

void Scheduler::compact() {
  // Frees nothing while an item fires, as it may still read itself, nor in a pass nested in
  // another, as the outer one may be walking the list by index. mEnded stays set, so a later call
  // does the work.
  if (!mEnded || mFiring > 0 || mPasses > 1) return;
  mEnded = false;
  std::erase_if(mItems, [](const auto& item) { return item->ended; });
}

void Scheduler::fire(DueItem& vItem) {
  {
    NestingGuard guard(mFiring);
    vItem.fire(*this);
  }
  // An item may end itself while firing without going through cancel(), so the flag is raised here
  // for compact().
  if (vItem.ended) mEnded = true;
}

// Numbers are clamped to the clip: in a clip of 20 frames, 0 gives 1 and 99 gives 20. Anything
// else is looked up as a label, and an unknown one throws.
int Scheduler::resolveFrame(const Node& vClip, const Value& vFrame) const {
  if (vFrame.isNumber()) return std::clamp(vFrame.asInt(), 1, vClip.totalFrames());
  for (const auto& l : vClip.labels())
    if (l.name == vFrame.asText()) return l.frame;
  throw Error("cSys.fStartPlayer() no " + vFrame.asText() + " in " + vClip.name());
}

void Scheduler::startPlayer(cObject* vTarget, const std::string& vSignal, const ElementPtr& vClip,
                            const Value& vFrom, const Value& vTo, bool vPlayOn) {
  auto clip = std::static_pointer_cast<Node>(vClip);
  if (!clip) throw Error("cSys.fStartPlayer() no clip");
  // A clip has one player at a time. The earlier one is ended before the frames are resolved, so
  // it is gone even when a label then throws.
  endPlayer(clip.get());
  int from = vPlayOn ? clip->currentFrame() : resolveFrame(*clip, vFrom);
  // Without an end frame the player only moves to the start frame and answers.
  int to = vTo.isNull() ? from : resolveFrame(*clip, vTo);
  if (!vPlayOn || vTo.isNull())
    clip->gotoFrame(from, false);
  else
    clip->gotoFrame(clip->currentFrame(), false);
  // At 24 frames a second, also used for a clip without a module, a frame lasts about 41.7 ms.
  double interval = 1000.0 / (clip->module() ? clip->module()->frameRate : 24.0);
  // Playing from frame 10 to frame 4 runs backwards.
  int step = to >= from ? 1 : -1;
  // A move to one frame answers in the next pass, once that frame's children are wrapped.
  double due = (from == to) ? now() : now() + interval;
  add(std::make_unique<PlayerItem>(vTarget, vSignal, clip, to, from == to ? 0 : step, interval,
                                   due));
}

void Scheduler::endPlayer(const Node* vClip) {
  for (auto& item : mItems)
    if (item->kind == DueItem::Kind::Player && !item->ended &&
        (!vClip || static_cast<const PlayerItem&>(*item).clip() == vClip))
      cancel(*item);
}

void Scheduler::startTimer(cObject* vTarget, const std::string& vSignal, double vMs, int vCount,
                           double vFirstDelay) {
  // Starting a timer again under the same target and signal replaces it.
  endTimer(vTarget, vSignal);
  // A negative first delay means one full period: with vMs 500, a delay of -1 fires first after
  // 500 ms and a delay of 0 in the next pass.
  double first = vFirstDelay >= 0 ? vFirstDelay : vMs;
  add(std::make_unique<TimerItem>(vTarget, vSignal, std::max(vMs, 0.0),
                                  now() + std::max(first, 0.0), std::max(vCount, 0)));
}

void Scheduler::endTimer(cObject* vTarget, const std::string& vSignal) {
  cancelKind(DueItem::Kind::Timer, vTarget, vSignal);
}

void Scheduler::startSound(cObject* vTarget, const std::string& vSignal,
                           const std::vector<std::string>& vNames, int vRepeats) {
  // Sounds without a signal are not replaced, so several can play together.
  if (!vSignal.empty()) endSound(vTarget, vSignal);
  std::vector<std::string> files;
  for (const auto& n : vNames) files.push_back(mRuntime.findSound(n));
  if (files.empty()) {
    // Queued, so that the caller gets its answer after its own call has returned, as with a sound
    // that plays.
    mRuntime.dispatch(vTarget, vSignal, {}, true);
    return;
  }
  int repeats = vRepeats <= 0 || vRepeats == cSys::Repeat_Forever ? 0 : vRepeats;
  auto sound = std::make_unique<SoundItem>(vTarget, vSignal, vNames, std::move(files), repeats);
  sound->begin(*this);
  add(std::move(sound));
}

void Scheduler::endSound(cObject* vTarget, const std::string& vSignal) {
  cancelKind(DueItem::Kind::Sound, vTarget, vSignal);
}

std::vector<std::string> Scheduler::playingSounds() const {
  std::vector<std::string> out;
  for (const auto& item : mItems)
    if (item->kind == DueItem::Kind::Sound && !item->ended)
      out.push_back(static_cast<const SoundItem&>(*item).playingName());
  return out;
}

void Scheduler::startTransit(cObject* vTarget, const std::string& vSignal, cObject* vObject,
                             const std::string& vProperty, const Easing& vEasing, double vFrom,
                             double vTo, double vMs) {
  // Two transits on one property would overwrite each other's values, so the earlier one ends,
  // whoever started it.
  for (auto& item : mItems)
    if (item->kind == DueItem::Kind::Transit && !item->ended &&
        static_cast<const TransitItem&>(*item).moves(vObject, vProperty))
      cancel(*item);
  double start = now();
  // Set now, so the object does not show its old value until the transit first fires.
  vObject->fSetNumber(vProperty, vFrom);
  add(std::make_unique<TransitItem>(vTarget, vSignal, vObject, vProperty, vEasing, vFrom, vTo, vMs,
                                    start));
}

void Scheduler::endTransit(cObject* vTarget, const std::string& vSignal) {
  cancelKind(DueItem::Kind::Transit, vTarget, vSignal);
}

void Scheduler::startMic(cObject* vTarget, const std::string& vSignal, const std::string& vPath,
                         double vMs) {
  // There is one microphone, so a new recording ends the one under way.
  endMic();
  MicBackend* mic = mRuntime.mic();
  if (!mic || !mic->start(vPath)) {
    mRuntime.dispatch(vTarget, vSignal, {}, true);
    return;
  }
  auto take = std::make_unique<MicItem>(vTarget, vSignal, now() + std::max(vMs, 0.0));
  mMic = take.get();
  add(std::move(take));
}

void Scheduler::endMic() {
  if (!mMic) return;
  MicItem* take = mMic;
  // Cleared before the cancel, so an endMic() reached while the item releases finds nothing to
  // end.
  mMic = nullptr;
  cancel(*take);
}

void Scheduler::setPlaying(Node* vClip, bool vPlaying) {
  mClips->setPlaying(*this, vClip, vPlaying);
}

bool Scheduler::pass(double vNow) {
  // Counts passes nested through handlers, which holds off compact() and the compacting in add().
  NestingGuard guard(mPasses);
  compact();
  if (SoundBackend* out = mRuntime.sound()) {
    for (int id : out->finished())
      for (auto& item : mItems)
        if (item->kind == DueItem::Kind::Sound && !item->ended)
          static_cast<SoundItem&>(*item).heardEnd(id, vNow);
  }
  // Leading items fire once, in start order; what their answers start waits for the next pass.
  for (std::size_t i = 0, n = mItems.size(); i < n; ++i) {
    // The list holds pointers, so this reference stays good when answers add items and the vector
    // grows; n keeps those additions out of this walk.
    DueItem& item = *mItems[i];
    if (item.ended || !item.leading() || item.due > vNow) continue;
    fire(item);
    mRuntime.drain();
  }
  // Items added from here on get a higher number and wait for the next pass. With a limit of 7, a
  // timer of no delay started by an answer becomes 8 and cannot keep this pass running for good.
  std::uint64_t limit = mSeq;
  bool fired = false;
  while (true) {
    compact();
    // The earliest due item among those that existed when the pass began; the older of two due
    // at the same time first.
    DueItem* best = nullptr;
    // Searched afresh after each firing, since answers may cancel items or change due times. Items
    // due at 30 with numbers 5 and 3 and one due at 40 fire as 3, 5, then the one at 40; an item
    // still due after firing is picked again.
    for (const auto& p : mItems) {
      DueItem& item = *p;
      if (item.ended || item.due > vNow || item.seq > limit || item.leading()) continue;
      if (!best || item.due < best->due || (item.due == best->due && item.seq < best->seq))
        best = &item;
    }
    if (!best) break;
    fired = true;
    fire(*best);
    mRuntime.drain();
  }
  return fired;
}

double Scheduler::nextDue() const {
  double due = std::numeric_limits<double>::infinity();
  for (const auto& item : mItems)
    if (!item->ended) due = std::min(due, item->due);
  return due;
}

void Scheduler::purge(const cObject* vObject) {
  // Items that forget() does not ask to end go on without the object.
  for (auto& item : mItems)
    if (!item->ended && item->forget(vObject)) cancel(*item);
}

// When called from a firing item, the cancelled ones stay in the list, marked as ended and
// skipped, until a later compact().
void Scheduler::clear() {
  mMic = nullptr;
  for (auto& item : mItems)
    if (item.get() != mClips) cancel(*item);
  compact();
}

// Apart from clear(), because clips can be playing until the tree is emptied; Runtime::stop()
// calls it after that.
void Scheduler::clearClips() {
  mClips->clear();
}
