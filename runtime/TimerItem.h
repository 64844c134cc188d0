// A timer: answers every interval with the count of times it fired, a given number of times or
// until it is ended.
#pragma once

#include "DueItem.h"

class TimerItem final : public DueItem {
 public:
  TimerItem(cObject* vTarget, std::string vSignal, double vInterval, double vDue, int vCount)
      : DueItem(Kind::Timer, vTarget, std::move(vSignal), vDue),
        mInterval(vInterval),
        mRemaining(vCount) {}
  void fire(Scheduler& vScheduler) override;

 private:
  double mInterval;
  int mRemaining;  // 0: until ended
  int mFired = 0;
};
