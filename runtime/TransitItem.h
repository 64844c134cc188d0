// A transition: moves a numeric property of an object from one value to another over a time,
// along an easing, about 60 steps a second, and answers once it stands at its end value.
#pragma once

#include "DueItem.h"
#include "cSys.h"

class TransitItem final : public DueItem {
 public:
  static constexpr double kInterval = 1000.0 / 60;

  TransitItem(cObject* vTarget, std::string vSignal, cObject* vObject, std::string vProperty,
              Easing vEasing, double vFrom, double vTo, double vMs, double vStart);
  void fire(Scheduler& vScheduler) override;
  bool forget(const cObject* vObject) override { return target == vObject || mObject == vObject; }
  bool moves(const cObject* vObject, const std::string& vProperty) const {
    return mObject == vObject && mProperty == vProperty;
  }

 private:
  cObject* mObject;
  std::string mProperty;
  Easing mEasing;
  double mFrom, mTo, mMs, mStart;
};
