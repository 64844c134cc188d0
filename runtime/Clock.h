// Time as the loop reads it: the real clock, or a virtual one that tests move by hand.
#pragma once

#include <chrono>

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since the clock began.
  virtual double now() const = 0;
  virtual bool isVirtual() const = 0;
};

class RealClock final : public Clock {
 public:
  double now() const override {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - mStart)
        .count();
  }
  bool isVirtual() const override { return false; }

 private:
  std::chrono::steady_clock::time_point mStart = std::chrono::steady_clock::now();
};

class VirtualClock final : public Clock {
 public:
  double now() const override { return mNow; }
  bool isVirtual() const override { return true; }
  void set(double vMs) { mNow = vMs; }

 private:
  double mNow = 0;
};
