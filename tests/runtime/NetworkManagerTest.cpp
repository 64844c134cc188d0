// NetworkManager's metered states read over a real D-Bus daemon from a stand-in service, and
// nothing at all where no NetworkManager answers.
#include <gtest/gtest.h>

#include "FakeNetworkManager.h"
#include "NetworkManagerInfo.h"

namespace {

TEST(NetworkManagerInfoTest, ReadsWhetherEachInterfaceIsMetered) {
  FakeNetworkManager nm({{"wlan0", 4}, {"usb0", 3}, {"wwan0", 1}, {"enp3s0", 2}, {"eth1", 0}});
  const std::map<std::string, bool> expected = {
      {"wlan0", false}, {"usb0", true}, {"wwan0", true}, {"enp3s0", false}};
  EXPECT_EQ(NetworkManagerInfo::metered(nm.address()), expected);
}

TEST(NetworkManagerInfoTest, WithoutNetworkManagerNothingIsKnown) {
  FakeNetworkManager absent({{"wlan0", 1}}, false);
  EXPECT_TRUE(NetworkManagerInfo::metered(absent.address()).empty());
  EXPECT_TRUE(NetworkManagerInfo::metered("unix:path=/nonexistent/bus").empty());
}

}  // namespace
