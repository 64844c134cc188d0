// A transition's step: the eased value at the time elapsed, or the end value and the answer.
#include "TransitItem.h"

#include <algorithm>

#include "Runtime.h"
#include "cObject.h"

TransitItem::TransitItem(cObject* vTarget, std::string vSignal, cObject* vObject,
                         std::string vProperty, Easing vEasing, double vFrom, double vTo,
                         double vMs, double vStart)
    : DueItem(Kind::Transit, vTarget, std::move(vSignal),
              vStart + std::min(kInterval, std::max(vMs, 0.0))),
      mObject(vObject),
      mProperty(std::move(vProperty)),
      mEasing(std::move(vEasing)),
      mFrom(vFrom),
      mTo(vTo),
      mMs(vMs),
      mStart(vStart) {}

void TransitItem::fire(Scheduler& vScheduler) {
  double elapsed = vScheduler.now() - mStart;
  cObject* object = mObject;
  std::string property = mProperty;
  // The end is the time its last step is due at: start + ms read back as elapsed time may fall
  // short of ms by a rounding, which would leave the step due and never done.
  if (elapsed >= mMs || vScheduler.now() >= mStart + mMs) {
    ended = true;
    cObject* answerTo = target;
    std::string answer = signal;
    object->fSetNumber(property, mTo);
    vScheduler.runtime().deliver(answerTo, answer, {});
    return;
  }
  double v = mEasing ? mEasing(elapsed, mMs, mFrom, mTo) : mTo;
  due = std::min(due + kInterval, mStart + mMs);
  object->fSetNumber(property, v);
}
