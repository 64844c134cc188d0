// The web-service client on a device clock that the test sets, with its learned offset in view.
#pragma once

#include <cstdint>
#include <string>

#include "cConnect.h"

class ClockedConnect : public cConnect {
 public:
  explicit ClockedConnect(const std::string& vUrl, double vClockMs) : cConnect(vUrl) {
    mClockMs = vClockMs;
  }
  void setClock(double vMs) { mClockMs = vMs; }
  std::int32_t deltaTime() const { return mDeltaTime; }

 protected:
  double fClock() const override { return mClockMs; }

 private:
  double mClockMs = 0;
};
