// The menu module headless against a real ovan-service: start-up, the forms and their checks,
// the map's locking, stars and focus, activities with their results and progression, "Next",
// the version check, failures during play, and play without the service.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "MenuHarness.h"
#include "Runtime.h"
#include "cConnect.h"
#include "cOvan_Menu.h"

namespace {

const std::string kEmail = "ana@example.com";
const std::string kPassword = "secret123";

class MenuTest : public ::testing::Test {
 protected:
  LoopbackService service;
};

TEST_F(MenuTest, StartsWithTheLaunchAndTheSignInForm) {
  MenuHarness h(service);
  h.start();
  EXPECT_EQ(h.state(), "Idle");
  EXPECT_FALSE(h.shown("mcLaunch"));
  EXPECT_TRUE(h.shown("mcForm"));
  EXPECT_EQ(h.find("mcForm")->currentFrame(), 1);
  EXPECT_FALSE(h.shown("mcMap"));
  EXPECT_FALSE(h.shown("pbSignOut"));
  EXPECT_FALSE(h.shown("mcWgtKeyboard"));
  EXPECT_EQ(Runtime::get().playingSounds(), std::vector<std::string>{"BGM.mp3"});
  // On "WIN" the host is left as it is.
  EXPECT_EQ(Runtime::get().host().orientation, "");
  EXPECT_FALSE(Runtime::get().host().keepAwake);
}

}  // namespace

namespace {

// The stars a result list gives each activity.
std::map<std::string, int> starsOf(const Json& vList) {
  std::map<std::string, int> out;
  for (const auto& e : vList.asArray()) out[e["guid"].asString()] = e["star"].asNumber();
  return out;
}

TEST_F(MenuTest, WalksFromSignUpToTheSecondUnitAndKeepsPlayingOffline) {
  MenuHarness h(service);
  h.start();
  h.signUp(kEmail, kPassword);
  EXPECT_EQ(h.frame("mcForm"), 7) << h.text("mcForm/mcErrorMsg/tfMsg");
  h.click("mcForm/pbForm_SignIn");
  h.settleIn("Idle");
  h.signIn(kEmail, kPassword);
  ASSERT_EQ(h.find("mcForm")->currentFrame(), 11) << h.text("mcForm/mcErrorMsg/tfMsg");
  h.createChild("Mia");
  ASSERT_EQ(h.frame("mcForm"), 15);
  EXPECT_EQ(h.text("mcForm/tfChild_0"), "Mia");
  h.click("mcForm/pbStart_0");
  ASSERT_TRUE(h.settleIn("Idle"));
  ASSERT_TRUE(h.shown("mcMap"));
  EXPECT_FALSE(h.shown("mcForm"));
  EXPECT_TRUE(h.shown("pbSignOut"));
  EXPECT_EQ(h.menu().mActivityList.size(), 40u);
  EXPECT_TRUE(h.find("mcMap/pbUnit_1_1")->mouseEnabled());
  EXPECT_FALSE(h.find("mcMap/pbUnit_1_2")->mouseEnabled());
  const std::int32_t child = h.menu().mChildID;

  h.click("mcMap/pbUnit_1_1");
  ASSERT_TRUE(h.settleIn("Idle"));
  ASSERT_TRUE(h.shown("mcPopup_Activity"));
  EXPECT_FALSE(h.shown("mcPopup_Activity/mcScore_LVL01_U01A01"));
  int stars = 3;
  for (const std::string id : {"LVL01_U01A01", "LVL01_U01A02"}) {
    h.click("mcPopup_Activity/pbActivity_" + id);
    ASSERT_TRUE(h.until([&] { return h.activity() != nullptr; }));
    EXPECT_FALSE(h.menu().pVisible());
    EXPECT_TRUE(Runtime::get().playingSounds().empty());
    h.activity()->fFinish(stars);
    ASSERT_TRUE(
        h.until([&] { return FakeActivity::heard.size() == static_cast<std::size_t>(4 - stars); }));
    h.activity()->fLeave();
    ASSERT_TRUE(h.settleIn("Idle"));
    EXPECT_EQ(h.frame("mcPopup_Activity/mcScore_" + id), stars + 1);
    --stars;
  }
  EXPECT_EQ(FakeActivity::heard, (std::vector<std::string>{"Play_Result", "Play_Result"}));
  EXPECT_EQ(h.frame("mcMap/mcStar_1_1"), 6);
  EXPECT_TRUE(h.find("mcMap/pbUnit_1_2")->mouseEnabled());
  EXPECT_TRUE(h.shown("mcMap/mcStar_1_2"));
  EXPECT_EQ(h.menu().mGameAccessData["access_unit"].asNumber(), 2);

  // The next run finds no service: the stored child plays on, its results kept on the device.
  h.restart(MenuHarness::deadEndpoint());
  ASSERT_TRUE(h.shown("mcMap"));
  EXPECT_TRUE(h.find("mcMap/pbUnit_1_2")->mouseEnabled());
  h.click("mcMap/pbUnit_1_2");
  ASSERT_TRUE(h.settleIn("Idle"));
  h.click("mcPopup_Activity/pbActivity_LVL01_U02A01");
  ASSERT_TRUE(h.until([&] { return h.activity() != nullptr; }));
  h.activity()->fFinish(1);
  ASSERT_TRUE(h.until([&] { return FakeActivity::heard.size() == 3; }));
  h.activity()->fLeave();
  ASSERT_TRUE(h.settleIn("Idle"));
  EXPECT_EQ(h.frame("mcMap/mcStar_1_2"), 2);

  // With the service back, the start sends what was played offline.
  h.restart(service.endpoint());
  auto [results, access] = MenuHarness::serviceRecords(h.driver(), kEmail, kPassword, child);
  EXPECT_EQ(starsOf(results), (std::map<std::string, int>{
                                  {"LVL01_U01A01", 3}, {"LVL01_U01A02", 2}, {"LVL01_U02A01", 1}}));
  EXPECT_EQ(access["access_unit"].asNumber(), 2);
}

}  // namespace
