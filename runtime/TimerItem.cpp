// A timer's firing: the count goes with the answer; the last one ends the timer first.
#include "TimerItem.h"

#include <algorithm>

#include "Runtime.h"

void TimerItem::fire(Scheduler& vScheduler) {
  ++mFired;
  if (mRemaining != 0 && mFired >= mRemaining)
    ended = true;
  else
    due += std::max(mInterval, 1.0);
  // The answer may end or restart this timer: what it reads is taken first.
  cObject* answerTo = target;
  std::string answer = signal;
  vScheduler.runtime().deliver(answerTo, answer, Value(mFired));
}
