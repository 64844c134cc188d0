// One piece of timed work in the scheduler's list: when it is due, what it does then, whom it
// answers. A new kind of timed work (video frames) is one more class of this shape.
#pragma once

#include <cstdint>
#include <string>

class cObject;
class Scheduler;

class DueItem {
 public:
  // The kinds that the cancel calls pick by (fEndTimer ends timers only, and so on).
  enum class Kind { Timer, Player, Transit, Sound, Mic, ClipTick };

  DueItem(Kind vKind, cObject* vTarget, std::string vSignal, double vDue)
      : kind(vKind), target(vTarget), signal(std::move(vSignal)), due(vDue) {}
  virtual ~DueItem() = default;

  // Does the item's work at its due time: moves its due time on, or finishes and answers.
  virtual void fire(Scheduler& vScheduler) = 0;
  // Lets go of what the item holds outside the scheduler (a sound that plays) when it is
  // cancelled before it finished.
  virtual void release(Scheduler&) {}
  // Drops vObject from the item, which is being destroyed; returns whether the item goes too.
  virtual bool forget(const cObject* vObject) { return target == vObject; }
  // Whether it fires once at the start of a pass, before the others are ordered.
  virtual bool leading() const { return false; }

  // Whether a cancel call for vTarget and vSignal reaches it: no target means every one of the
  // kind, no signal every one of the target's.
  bool answers(const cObject* vTarget, const std::string& vSignal) const {
    return !vTarget || (target == vTarget && (vSignal.empty() || signal == vSignal));
  }

  const Kind kind;
  cObject* target;
  std::string signal;
  double due;
  // Start order: of items due at the same time, the older fires first.
  std::uint64_t seq = 0;
  // Finished or cancelled: the list lets it go once no item is firing.
  bool ended = false;
};
