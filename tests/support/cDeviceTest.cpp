// Wi-Fi and network answers from each kind of network-information service, and from none.
#include <gtest/gtest.h>

#include <stdexcept>

#include "NetworkInfo.h"
#include "cDevice.h"

namespace {

using List = std::vector<NetworkInterface>;

// Checks the yes-or-no network answers and the media rule of cDevice by swapping the providers
// registered with NetworkInfo. Those registrations are shared by the whole process, so the fixture
// saves both before a test and puts them back after it. In between, a test offers made-up
// interface lists, or an empty provider for a missing service, and cDevice answers from what is
// registered at that moment. The last test calls the saved platform provider itself, so it depends
// on the interfaces of the host.
class cDeviceTest : public testing::Test {
 protected:
  void SetUp() override {
    mPlatform = NetworkInfo::find(NetworkInfo::Platform);
    mExtension = NetworkInfo::find(NetworkInfo::Extension);
  }
  void TearDown() override {
    NetworkInfo::provide(NetworkInfo::Platform, mPlatform);
    NetworkInfo::provide(NetworkInfo::Extension, mExtension);
  }
  // An unset list registers an empty provider, which stands for a service that does not exist; a
  // list without entries would instead be a service that answers with nothing. The lambda owns a
  // copy of the list, since vList is gone once this returns.
  static void offer(const std::string& vName, std::optional<List> vList) {
    NetworkInfo::provide(
        vName, vList ? NetworkInfo::Provider([l = *vList] { return l; }) : NetworkInfo::Provider());
  }

  NetworkInfo::Provider mPlatform, mExtension;
};

TEST_F(cDeviceTest, AnswersFromTheServiceThatExists) {
  // An interface is given by its name and whether it is active. Wired eth0 alone counts as no
  // network here, because its name fits neither Wi-Fi nor mobile data.
  const struct {
    std::string what;
    std::optional<List> platform, extension;
    bool wifi, network;
  } cases[] = {
      {"wired only", List{{"eth0", true}}, {}, false, false},
      {"active Wi-Fi", List{{"eth0", true}, {"WIFIwlan0", true}}, {}, true, true},
      {"inactive Wi-Fi, active mobile",
       List{{"WIFIwlan0", false}, {"MOBILEwwan0", true}},
       {},
       false,
       true},
      {"prefixes are case-sensitive",
       List{{"wifiwlan0", true}, {"MobileX", true}},
       {},
       false,
       false},
      {"the platform decides alone", List{{"eth0", true}}, List{{"en0", true}}, false, false},
      {"extension Wi-Fi", {}, List{{"en0", true}}, true, true},
      {"extension mobile", {}, List{{"pdp_ip0", true}, {"en1", false}}, false, true},
      {"extension naming is its own", {}, List{{"WIFIwlan0", true}}, false, false},
      {"no service", {}, {}, false, false},
  };
  // Both services are set in each round, so nothing is left over from the case before.
  for (const auto& c : cases) {
    offer(NetworkInfo::Platform, c.platform);
    offer(NetworkInfo::Extension, c.extension);
    EXPECT_EQ(cDevice::pIsWifi(), c.wifi) << c.what;
    EXPECT_EQ(cDevice::pHasNetwork(), c.network) << c.what;
  }
}

TEST_F(cDeviceTest, AFailingServiceAnswersFalse) {
  NetworkInfo::provide(NetworkInfo::Platform,
                       []() -> List { throw std::runtime_error("no interface list"); });
  // The extension would answer true with en0, so two false answers show that it does not stand in
  // for a platform service that throws.
  offer(NetworkInfo::Extension, List{{"en0", true}});
  EXPECT_FALSE(cDevice::pIsWifi());
  EXPECT_FALSE(cDevice::pHasNetwork());
}

TEST_F(cDeviceTest, MediaGoOnlyOverAnUnmeteredWiFiOrWiredLink) {
  // The third interface value says whether the link is metered. One active, unmetered link is
  // enough for "wifi-only": metered ETHusb0 beside unmetered WIFIwlan0 is allowed.
  const struct {
    std::string what, setting;
    std::optional<List> platform, extension;
    bool allowed;
  } cases[] = {
      {"Wi-Fi", "wifi-only", List{{"WIFIwlan0", true}}, {}, true},
      {"wired Ethernet", "wifi-only", List{{"ETHenp3s0", true, false}}, {}, true},
      {"mobile data alone", "wifi-only", List{{"MOBILEwwan0", true}}, {}, false},
      {"a Wi-Fi that is a phone's metered hotspot",
       "wifi-only",
       List{{"WIFIwlan0", true, true}},
       {},
       false},
      {"metered wired beside unmetered Wi-Fi",
       "wifi-only",
       List{{"ETHusb0", true, true}, {"WIFIwlan0", true, false}},
       {},
       true},
      {"an inactive Wi-Fi",
       "wifi-only",
       List{{"WIFIwlan0", false}, {"MOBILEwwan0", true}},
       {},
       false},
      {"an unnamed interface (a bridge, a tunnel)",
       "wifi-only",
       List{{"docker0", true}},
       {},
       false},
      {"the extension's Wi-Fi", "wifi-only", {}, List{{"en0", true}}, true},
      {"the extension's mobile data", "wifi-only", {}, List{{"pdp_ip0", true}}, false},
      {"no service", "wifi-only", {}, {}, false},
      {"any network, even mobile data", "any", List{{"MOBILEwwan0", true}}, {}, true},
      {"never, even on Wi-Fi", "never", List{{"WIFIwlan0", true}}, {}, false},
  };
  for (const auto& c : cases) {
    offer(NetworkInfo::Platform, c.platform);
    offer(NetworkInfo::Extension, c.extension);
    const cDevice::MediaRule rule = cDevice::fMediaRule(c.setting);
    EXPECT_EQ(rule.allowed, c.allowed) << c.what << ": " << rule.why;
    // An allowed answer must carry its reason as well.
    EXPECT_FALSE(rule.why.empty()) << c.what;
  }
  // The Wi-Fi answer itself keeps to its names: wired is no Wi-Fi.
  offer(NetworkInfo::Platform, List{{"ETHenp3s0", true}});
  EXPECT_FALSE(cDevice::pIsWifi());
}

TEST_F(cDeviceTest, ThePlatformServiceListsTheHostInterfaces) {
  // Every Linux host has the loopback interface, named as it is since it is neither kind.
  ASSERT_TRUE(mPlatform);
  const List list = mPlatform();
  EXPECT_TRUE(std::any_of(list.begin(), list.end(),
                          [](const NetworkInterface& i) { return i.name == "lo"; }));
  for (const NetworkInterface& i : list) EXPECT_FALSE(i.name.empty());
}

}  // namespace
