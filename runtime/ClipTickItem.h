// The tick of clips that play by themselves: each playing clip one frame on, at the top module's
// frame rate. It stays in the scheduler's list and is due only while some clip plays.
#pragma once

#include <limits>
#include <unordered_set>

#include "DueItem.h"

class Node;

class ClipTickItem final : public DueItem {
 public:
  ClipTickItem() : DueItem(Kind::ClipTick, nullptr, {}, kNever) {}
  void fire(Scheduler& vScheduler) override;
  bool forget(const cObject*) override { return false; }
  void setPlaying(Scheduler& vScheduler, Node* vClip, bool vPlaying);
  void clear();

 private:
  static constexpr double kNever = std::numeric_limits<double>::infinity();
  std::unordered_set<Node*> mPlaying;
};
