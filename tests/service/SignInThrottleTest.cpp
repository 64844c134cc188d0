// The throttle's tables: bounded whatever the keys, and an IPv6 network counted as one source.
#include "SignInThrottle.h"

#include <gtest/gtest.h>

namespace {

// Drives the throttle with failures and then asks blocked(), which weighs two counts: one for the
// pair of address and source, one for the source alone. The first case sets the source limit far
// out of reach, so the pair count decides; the second gives an empty pair key and a source limit
// of 2, so the source count decides.
TEST(SignInThrottleTest, TablesStayWithinTheirBound) {
  SignInThrottle throttle(3, 1000000, std::chrono::minutes(15), 100);
  for (int i = 0; i < 5000; ++i)
    throttle.failed(SignInThrottle::pairKey("a" + std::to_string(i) + "@example.org", "10.0.0.1"),
                    "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250));
  // 5000 different pairs and 5000 different sources went in; 100 entries for each kind make 200.
  EXPECT_LE(throttle.size(), 200u);
  // The newest keys are the ones kept, and still count.
  std::string last = SignInThrottle::pairKey("last@example.org", "10.0.0.1");
  for (int i = 0; i < 3; ++i) throttle.failed(last, "10.9.9.9");
  EXPECT_TRUE(throttle.blocked(last, "10.9.9.8"));
  EXPECT_FALSE(
      throttle.blocked(SignInThrottle::pairKey("last@example.org", "10.0.0.2"), "10.9.9.8"));
}

TEST(SignInThrottleTest, AnIpv6NetworkIsOneSource) {
  const std::pair<const char*, const char*> same[] = {
      {"2001:db8:1:2::1", "2001:db8:1:2:ffff::9"},
      {"10.1.2.3", "10.1.2.3"},
      {"::ffff:10.1.2.3", "::ffff:10.1.2.3"},
  };
  for (const auto& [a, b] : same)
    EXPECT_EQ(SignInThrottle::sourceOf(a), SignInThrottle::sourceOf(b)) << a << " " << b;
  EXPECT_NE(SignInThrottle::sourceOf("2001:db8:1:2::1"),
            SignInThrottle::sourceOf("2001:db8:1:3::1"));
  EXPECT_NE(SignInThrottle::sourceOf("::ffff:10.1.2.3"),
            SignInThrottle::sourceOf("::ffff:10.1.2.4"));

  SignInThrottle throttle(10, 2, std::chrono::minutes(15));
  throttle.failed("", "2001:db8::1");
  throttle.failed("", "2001:db8::2");
  EXPECT_TRUE(throttle.blocked("", "2001:db8::3"));
  EXPECT_FALSE(throttle.blocked("", "2001:db8:0:1::3"));
}

}  // namespace
