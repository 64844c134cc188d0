// Easing functions of the runtime's transitions.
#include "cTransit.h"

double cTransit::fLinear(double t, double d, double b, double e) {
  return b + (e - b) * t / d;
}

double cTransit::fBounce(double t, double d, double b, double e) {
  constexpr double k = 7.5625;
  double p = t / d;
  double bounce;
  if (p < 1 / 2.75) {
    bounce = k * p * p;
  } else if (p < 2 / 2.75) {
    // Moves p to the middle of this arc, 1.5/2.75, where the curve dips to 0.75; 0.5/2.75 to
    // either side it is back at 1.
    p -= 1.5 / 2.75;
    bounce = k * p * p + 0.75;
  } else if (p < 2.5 / 2.75) {
    p -= 2.25 / 2.75;
    bounce = k * p * p + 0.9375;
  } else {
    p -= 2.625 / 2.75;
    bounce = k * p * p + 0.984375;
  }
  return b + (e - b) * bounce;
}
