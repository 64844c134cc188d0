// Easing values at the points that the transitions rely on.
#include <gtest/gtest.h>

#include "cTransit.h"

namespace {

// Compares easing functions with known values, given as elapsed time, duration, start value and
// end value. The last is the value reached, not a distance: a bounce from 5 to -3 ends at -3. A
// second test looks for jumps where the pieces of the bounce meet.
struct EaseCase {
  double (*easing)(double, double, double, double);
  double t, d, b, e, expected;
};

TEST(cTransit, GivesTheValuesOfItsCurve) {
  const EaseCase cases[] = {
      {cTransit::fLinear, 0, 1000, 10, 30, 10},
      {cTransit::fLinear, 1000, 1000, 10, 30, 30},
      {cTransit::fLinear, 500, 1000, 10, 30, 20},
      {cTransit::fLinear, 750, 1000, 1, 0, 0.25},  // a shrinking bar
      {cTransit::fBounce, 0, 1000, 0, 1, 0},
      {cTransit::fBounce, 250, 1000, 0, 1, 0.47265625},
      {cTransit::fBounce, 500, 1000, 0, 1, 0.765625},
      {cTransit::fBounce, 750, 1000, 0, 1, 0.97265625},
      {cTransit::fBounce, 1000, 1000, 0, 1, 1},
      {cTransit::fBounce, 1000, 1000, 5, -3, -3},
      {cTransit::fBounce, 500, 1000, 1, 0, 1 - 0.765625},
  };
  for (const EaseCase& c : cases)
    EXPECT_DOUBLE_EQ(c.easing(c.t, c.d, c.b, c.e), c.expected) << c.t << " of " << c.d;
}

TEST(cTransit, BounceIsContinuousAtItsBreakpoints) {
  for (double p : {1 / 2.75, 2 / 2.75, 2.5 / 2.75}) {
    const double before = cTransit::fBounce(p - 1e-9, 1, 0, 1);
    const double after = cTransit::fBounce(p + 1e-9, 1, 0, 1);
    EXPECT_NEAR(before, after, 1e-6) << p;
  }
  // Time 1 of 2.75 lands on the first breakpoint itself, where the curve touches its end value.
  EXPECT_DOUBLE_EQ(cTransit::fBounce(1, 2.75, 0, 1), 1);
}

}  // namespace
