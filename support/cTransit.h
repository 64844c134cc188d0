// Easing functions of the runtime's transitions: f(t, d, b, e) of the time elapsed, the duration,
// the start value and the end value (the end value itself, not the change).
#pragma once

class cTransit {
 public:
  static double fLinear(double t, double d, double b, double e);
  // The standard bounce-out curve: up to e at 1/2.75 of the time, then three shrinking bounces.
  static double fBounce(double t, double d, double b, double e);
};
