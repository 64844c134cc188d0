// The client's address behind trusted proxies, and the headers ignored from anyone else.
#include "TrustedProxies.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(TrustedProxies, TakesTheClientFromTrustedProxiesOnly) {
  TrustedProxies proxies("127.0.0.1, 10.0.0.0/8, fd00::/8");
  struct Case {
    const char* peer;
    const char* forwardedFor;
    const char* realIp;
    const char* client;
  };
  const Case cases[] = {
      // A peer that is no proxy writes what it likes and stays itself.
      {"192.0.2.7", "198.51.100.1", "198.51.100.2", "192.0.2.7"},
      {"127.0.0.1", "198.51.100.1", "", "198.51.100.1"},
      // The nearest address that is not a proxy: what the client wrote in front is not believed.
      {"127.0.0.1", "6.6.6.6, 198.51.100.1, 10.1.2.3", "", "198.51.100.1"},
      // A repeated header arrives joined; spaces and case do not matter.
      {"10.0.0.5", "198.51.100.1,10.0.0.9", "", "198.51.100.1"},
      {"fd12::1", "2001:DB8::1", "", "2001:db8::1"},
      {"127.0.0.1", "::ffff:198.51.100.1", "", "198.51.100.1"},
      // Only proxies in the list: the farthest of them.
      {"127.0.0.1", "10.0.0.1, 10.0.0.2", "", "10.0.0.1"},
      // A broken entry ends the walk at the hop behind it.
      {"127.0.0.1", "198.51.100.1, bogus, 10.0.0.2", "", "10.0.0.2"},
      {"127.0.0.1", "bogus", "", "127.0.0.1"},
      // Without X-Forwarded-For, X-Real-IP; without both, the proxy itself.
      {"127.0.0.1", "", "198.51.100.3", "198.51.100.3"},
      {"127.0.0.1", "", "not an address", "127.0.0.1"},
      {"127.0.0.1", "", "", "127.0.0.1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(proxies.clientOf(c.peer, c.forwardedFor, c.realIp), c.client)
        << c.peer << " | " << c.forwardedFor << " | " << c.realIp;
}

TEST(TrustedProxies, MatchesNetworksByTheirPrefix) {
  TrustedProxies proxies("192.168.4.0/22, 2001:db8:0:8000::/49");
  EXPECT_TRUE(proxies.contains("192.168.7.255"));
  EXPECT_FALSE(proxies.contains("192.168.8.0"));
  EXPECT_TRUE(proxies.contains("2001:db8:0:ffff::1"));
  EXPECT_FALSE(proxies.contains("2001:db8:0:7fff::1"));
  EXPECT_FALSE(TrustedProxies().contains("127.0.0.1"));
}

TEST(TrustedProxies, RefusesWhatIsNoAddress) {
  for (const char* list : {"localhost", "10.0.0.0/33", "::/129", "10.0.0.1/", "1.2.3.4/x"})
    EXPECT_THROW(TrustedProxies{list}, std::invalid_argument) << list;
}

}  // namespace
