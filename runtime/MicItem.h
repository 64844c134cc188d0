// A microphone take: records until it is ended or its time is up, then answers. A destroyed
// target silences the answer but leaves the take running.
#pragma once

#include "DueItem.h"

class MicItem final : public DueItem {
 public:
  MicItem(cObject* vTarget, std::string vSignal, double vDue)
      : DueItem(Kind::Mic, vTarget, std::move(vSignal), vDue) {}
  void fire(Scheduler& vScheduler) override;
  void release(Scheduler& vScheduler) override;
  bool forget(const cObject* vObject) override {
    if (target == vObject) target = nullptr;
    return false;
  }
  // The limit ends the take before any answer of the pass may start another.
  bool leading() const override { return true; }
};
