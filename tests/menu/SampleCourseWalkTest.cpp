// The whole path on the generated sample course against a real ovan-service: sign up, sign in,
// a child, every activity of unit 1 played to its result, the map's stars and unit 2 open; a
// run without the service that plays on; a run with it again that hands it every result.
#include <gtest/gtest.h>

#include <map>

#include "MenuHarness.h"
#include "MenuProbe.h"
#include "SampleCourseRun.h"

namespace {

const std::string kEmail = "walk@example.com";
const std::string kPassword = "secret123";

// The label of the frame a clip stands at: the last label at or before it.
std::string labelOf(const ElementPtr& vClip) {
  std::string out;
  for (const auto& l : vClip->labels())
    if (l.frame <= vClip->currentFrame()) out = l.name;
  return out;
}

std::map<std::string, int> starsOf(const Json& vList) {
  std::map<std::string, int> out;
  for (const auto& e : vList.asArray())
    out[e["guid"].asString()] = static_cast<int>(e["star"].asNumber());
  return out;
}

TEST(SampleCourseWalkTest, PlaysUnitOneOpensUnitTwoPlaysOfflineAndSyncsEveryResult) {
  LoopbackService service;
  SampleCourseRun run(service.endpoint());
  run.start();
  ASSERT_EQ(labelOf(run.find("mcForm")), "SignIn");
  run.signUp(kEmail, kPassword);
  ASSERT_EQ(labelOf(run.find("mcForm")), "SignUpDone");
  run.click("mcForm/pbForm_SignIn");
  ASSERT_TRUE(run.settleIn("Idle"));
  run.signIn(kEmail, kPassword);
  ASSERT_EQ(labelOf(run.find("mcForm")), "CreateChild");
  run.createChild("Mia");
  ASSERT_EQ(labelOf(run.find("mcForm")), "SelectChild");
  EXPECT_EQ(run.find("mcForm/tfChild_0")->text(), "Mia");
  run.click("mcForm/pbStart_0");
  ASSERT_TRUE(run.settleIn("Idle"));
  ASSERT_TRUE(run.shown("mcMap"));
  ASSERT_EQ(run.menu().mActivityList.size(), 40u);
  EXPECT_TRUE(run.find("mcMap/pbUnit_1_1")->mouseEnabled());
  EXPECT_FALSE(run.find("mcMap/pbUnit_1_2")->mouseEnabled());
  EXPECT_FALSE(run.shown("mcMap/mcStar_1_2"));
  const std::int32_t child = run.menu().mChildID;

  run.click("mcMap/pbUnit_1_1");
  ASSERT_TRUE(run.settleIn("Idle"));
  ASSERT_TRUE(run.shown("mcPopup_Activity"));
  const std::vector<std::string> unit1 = run.menu().mActivityList[0];
  ASSERT_EQ(unit1.size(), 4u);
  std::map<std::string, int> played;
  for (const auto& id : unit1) {
    EXPECT_FALSE(run.shown("mcPopup_Activity/mcScore_" + id)) << id;
    run.click("mcPopup_Activity/pbActivity_" + id);
    EXPECT_EQ(run.playToResult(), 3) << id;
    run.quitActivity();
    ASSERT_TRUE(run.shown("mcPopup_Activity")) << id;
    EXPECT_EQ(run.frame("mcPopup_Activity/mcScore_" + id), 4) << id;
    played[id] = 3;
  }
  // Four activities of three stars each; unit 2 opens with no stars yet.
  EXPECT_EQ(run.frame("mcMap/mcStar_1_1"), 13);
  EXPECT_TRUE(run.find("mcMap/pbUnit_1_2")->mouseEnabled());
  EXPECT_TRUE(run.shown("mcMap/mcStar_1_2"));
  EXPECT_EQ(run.frame("mcMap/mcStar_1_2"), 1);
  EXPECT_EQ(run.menu().mGameAccessData["access_unit"].asNumber(), 2);

  // The next run finds no service: the stored child plays on, the result kept on the device.
  run.restart(MenuHarness::deadEndpoint());
  ASSERT_TRUE(run.shown("mcMap"));
  EXPECT_EQ(run.frame("mcMap/mcStar_1_1"), 13);
  ASSERT_TRUE(run.find("mcMap/pbUnit_1_2")->mouseEnabled());
  run.click("mcMap/pbUnit_1_2");
  ASSERT_TRUE(run.settleIn("Idle"));
  const std::string offline = run.menu().mActivityList[1].front();
  run.click("mcPopup_Activity/pbActivity_" + offline);
  EXPECT_EQ(run.playToResult(), 3);
  run.quitActivity();
  EXPECT_EQ(run.frame("mcMap/mcStar_1_2"), 4);
  played[offline] = 3;

  // With the service back, the start hands it what was played offline.
  run.restart(service.endpoint());
  ASSERT_TRUE(run.shown("mcMap"));
  auto [results, access] = MenuHarness::serviceRecords(run.driver(), kEmail, kPassword, child);
  EXPECT_EQ(starsOf(results), played);
  EXPECT_EQ(access["access_unit"].asNumber(), 2);
}

}  // namespace
