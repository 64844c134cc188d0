// The parents' corner on the generated sample course against a real ovan-service: the gate
// that a child's taps and short presses never pass, and the page that tells what the store and
// the service hold after a child has played, online and offline.
#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "Error.h"
#include "MenuHarness.h"
#include "MenuProbe.h"
#include "SampleCourseRun.h"
#include "cOvan_ParentArea.h"

// Named, so that nothing here meets the other tests of the same build unit.
namespace parent_area {

const std::string kPassword = "secret123";
const std::string kKeys = "mcParents/mcGate/mcWgtKeyboard_Gate/pbKey_";

cOvan_ParentArea& corner(SampleCourseRun& vRun) {
  auto* c = dynamic_cast<cOvan_ParentArea*>(cSys::fGetObject(vRun.find("mcParents").get()));
  if (!c) throw Error("ParentAreaTest: mcParents has no parents' corner");
  return *c;
}

// A parent with the children vMore besides Mia, who plays, on the map.
void toMap(SampleCourseRun& vRun, const std::string& vEmail,
           const std::vector<std::string>& vMore = {}) {
  vRun.start();
  vRun.signUp(vEmail, kPassword);
  vRun.click("mcForm/pbForm_SignIn");
  ASSERT_TRUE(vRun.settleIn("Idle"));
  vRun.signIn(vEmail, kPassword);
  vRun.createChild("Mia");
  for (const auto& name : vMore) {
    vRun.click("mcForm/pbForm_CreateChild");
    ASSERT_TRUE(vRun.settleIn("Idle"));
    vRun.createChild(name);
  }
  vRun.click("mcForm/pbStart_0");
  ASSERT_TRUE(vRun.settleIn("Idle"));
  ASSERT_TRUE(vRun.shown("mcParents"));
}

// Presses the "Parents" button for vMs of the virtual clock, then lets go.
void pressParents(SampleCourseRun& vRun, double vMs) {
  const Point p = vRun.driver().centerOf(vRun.find("mcParents/pbParents"));
  vRun.driver().moveTo(p);
  vRun.driver().press(p);
  vRun.driver().advance(vMs);
  vRun.driver().release(p);
}

// "7 + 5 = ?" gives 12.
int sumAsked(SampleCourseRun& vRun) {
  static const std::regex kSum(R"((\d+) \+ (\d+) = \?)");
  std::smatch m;
  const std::string text = vRun.find("mcParents/mcGate/tfSum")->text();
  if (!std::regex_match(text, m, kSum)) throw Error("ParentAreaTest: the gate asks " + text);
  return std::stoi(m[1]) + std::stoi(m[2]);
}

void typeOnGate(SampleCourseRun& vRun, const std::string& vKeys) {
  for (char c : vKeys) vRun.click(kKeys + std::string(1, c));
}

void openArea(SampleCourseRun& vRun) {
  pressParents(vRun, cOvan_ParentArea::HoldMs);
  ASSERT_TRUE(vRun.shown("mcParents/mcGate"));
  typeOnGate(vRun, std::to_string(sumAsked(vRun)));
  vRun.click(kKeys + "Enter");
  ASSERT_TRUE(vRun.shown("mcParents/mcArea"));
}

void closeArea(SampleCourseRun& vRun) {
  vRun.click("mcParents/mcArea/pbClose");
  ASSERT_FALSE(vRun.shown("mcParents/mcArea"));
}

std::string text(SampleCourseRun& vRun, const std::string& vName) {
  return vRun.find("mcParents/mcArea/" + vName)->text();
}

TEST(ParentAreaTest, TapsAndShortPressesNeverOpenTheGateAndOnlyTheRightSumOpensThePage) {
  LoopbackService service;
  SampleCourseRun run(service.endpoint());
  toMap(run, "gate@example.com", {"Leo"});
  std::mt19937 tapper(7);
  const Point button = run.driver().centerOf(run.find("mcParents/pbParents"));
  // A child at the button: taps, presses up to just short of the hold, presses that slide off
  // the button before the hold is over.
  for (int i = 0; i < 300; ++i) {
    const double ms = std::uniform_real_distribution<double>(0, 1990)(tapper);
    if (i % 3 == 2) {
      run.driver().moveTo(button);
      run.driver().press(button);
      run.driver().advance(ms / 2);
      run.driver().moveTo({button.x, button.y + 200});
      run.driver().advance(cOvan_ParentArea::HoldMs);
      run.driver().release({button.x, button.y + 200});
    } else {
      pressParents(run, ms);
    }
    ASSERT_FALSE(run.shown("mcParents/mcGate")) << "press " << i << " of " << ms << " ms";
    ASSERT_FALSE(run.shown("mcParents/mcArea")) << "press " << i;
  }
  // A child who has seen a grown-up hold the button: keys at random, the page opens only when
  // the keys typed make the sum.
  const std::string keys = "0123456789BE";
  for (int round = 0; round < 60; ++round) {
    pressParents(run, cOvan_ParentArea::HoldMs);
    ASSERT_TRUE(run.shown("mcParents/mcGate"));
    const std::string answer = std::to_string(sumAsked(run));
    std::string typed;
    while (run.shown("mcParents/mcGate")) {
      const char k = keys[std::uniform_int_distribution<std::size_t>(0, keys.size() - 1)(tapper)];
      if (k == 'E') {
        run.click(kKeys + "Enter");
        EXPECT_EQ(run.shown("mcParents/mcArea"), typed == answer) << typed << " for " << answer;
        break;
      }
      if (k == 'B') {
        run.click(kKeys + "Backspace");
        if (!typed.empty()) typed.pop_back();
      } else {
        run.click(kKeys + std::string(1, k));
        if (typed.size() < 2) typed += k;
      }
      EXPECT_EQ(run.find("mcParents/mcGate/tfAnswer")->text(), typed);
    }
    if (run.shown("mcParents/mcArea")) closeArea(run);
  }
  // The gate's own close button and a wrong answer both leave the page shut.
  pressParents(run, cOvan_ParentArea::HoldMs);
  run.click("mcParents/mcGate/pbClose");
  EXPECT_FALSE(run.shown("mcParents/mcGate"));
  pressParents(run, cOvan_ParentArea::HoldMs);
  typeOnGate(run, std::to_string(sumAsked(run) + 1));
  run.click(kKeys + "Enter");
  EXPECT_FALSE(run.shown("mcParents/mcArea"));
  EXPECT_EQ(corner(run).pState(), cOvan_ParentArea::State_Closed);
  openArea(run);
  EXPECT_EQ(corner(run).pState(), cOvan_ParentArea::State_Open);
  // A tab for each child, the one who plays chosen; the other's tab tells the other child.
  EXPECT_EQ(run.find("mcParents/mcArea/rbChild_0/xText")->text(), "Mia");
  EXPECT_EQ(run.find("mcParents/mcArea/rbChild_1/xText")->text(), "Leo");
  EXPECT_FALSE(run.shown("mcParents/mcArea/rbChild_2"));
  EXPECT_EQ(run.frame("mcParents/mcArea/rbChild_0"), 5);
  run.click("mcParents/mcArea/rbChild_1");
  EXPECT_EQ(run.frame("mcParents/mcArea/rbChild_1"), 6) << "selected, pointer over it";
  EXPECT_EQ(run.frame("mcParents/mcArea/rbChild_0"), 1);
  EXPECT_EQ(run.find("mcParents/mcArea/tfDone")->text(), "Activities done: 0 of 160");
  // The map under the page takes no click through it.
  closeArea(run);
  EXPECT_FALSE(run.shown("mcPopup_Activity"));
}

TEST(ParentAreaTest, ThePageTellsAPlayAndTheSyncStatusFollowsTheService) {
  static const std::regex kToday(R"(Last played: today \d\d:\d\d)");
  static const std::regex kSaved(
      R"(All results are saved on the service\nLast sent: today \d\d:\d\d)");
  LoopbackService service;
  SampleCourseRun run(service.endpoint());
  toMap(run, "page@example.com");
  const auto unit1 = run.menu().mActivityList[0];
  // Before any play: nothing done, nothing waits.
  EXPECT_EQ(run.frame("mcParents/mcSyncMark"), 1);
  openArea(run);
  EXPECT_EQ(run.find("mcParents/mcArea/rbChild_0/xText")->text(), "Mia");
  EXPECT_EQ(text(run, "tfLastPlayed"), "Last played: not yet");
  EXPECT_EQ(text(run, "tfWeek"), "This week: not played");
  EXPECT_EQ(text(run, "tfDone"), "Activities done: 0 of 160");
  EXPECT_EQ(run.frame("mcParents/mcArea/mcUnit_1"), 1);
  closeArea(run);

  run.click("mcMap/pbUnit_1_1");
  ASSERT_TRUE(run.settleIn("Idle"));
  run.click("mcPopup_Activity/pbActivity_" + unit1[0]);
  ASSERT_EQ(run.playToResult(), 3);
  run.quitActivity();
  run.click("mcPopup_Activity/pbClose");
  openArea(run);
  EXPECT_TRUE(std::regex_match(text(run, "tfLastPlayed"), kToday)) << text(run, "tfLastPlayed");
  EXPECT_NE(text(run, "tfWeek"), "This week: not played");
  EXPECT_EQ(text(run, "tfDone"), "Activities done: 1 of 160");
  EXPECT_EQ(run.frame("mcParents/mcArea/mcUnit_1"), 2);
  EXPECT_EQ(run.find("mcParents/mcArea/mcUnit_1/tfStars")->text(), "★ 3");
  EXPECT_EQ(run.frame("mcParents/mcArea/mcUnit_2"), 1);
  EXPECT_EQ(run.frame("mcParents/mcArea/mcAct_" + unit1[0]), 4);
  for (std::size_t i = 1; i < unit1.size(); ++i)
    EXPECT_EQ(run.frame("mcParents/mcArea/mcAct_" + unit1[i]), 6) << unit1[i];
  EXPECT_TRUE(std::regex_match(text(run, "tfSync"), kSaved)) << text(run, "tfSync");
  closeArea(run);
  EXPECT_EQ(run.frame("mcParents/mcSyncMark"), 1);
  // The child plays the third activity on another device; this one learns of it at its next sync.
  const std::int32_t child = run.menu().mChildID;
  MenuHarness::playedElsewhere(run.driver(), "page@example.com", kPassword, child,
                               Json::Array{Json::Object{{"guid", unit1[2]},
                                                        {"has_score", 1},
                                                        {"percent", 70},
                                                        {"timestamp", "2026-01-02 10:00:00"},
                                                        {"star", 2}}});

  // Without the service the next result stays on the device, and the corner says so.
  run.restart(MenuHarness::deadEndpoint());
  run.click("mcMap/pbUnit_1_1");
  ASSERT_TRUE(run.settleIn("Idle"));
  run.click("mcPopup_Activity/pbActivity_" + unit1[1]);
  run.playToResult();
  run.quitActivity();
  run.click("mcPopup_Activity/pbClose");
  EXPECT_EQ(run.frame("mcParents/mcSyncMark"), 2);
  EXPECT_EQ(run.find("mcParents/mcSyncMark/tfSyncCount")->text(), "1");
  openArea(run);
  EXPECT_TRUE(
      text(run, "tfSync")
          .starts_with("1 result waits to be sent; it is kept on this device\nLast sent: today "))
      << text(run, "tfSync");
  EXPECT_EQ(text(run, "tfDone"), "Activities done: 2 of 160");
  closeArea(run);

  // With the service back, the start's sync hands it the result; the corner follows.
  run.restart(service.endpoint());
  ASSERT_TRUE(run.settleIn("Idle"));
  EXPECT_EQ(run.frame("mcParents/mcSyncMark"), 1);
  openArea(run);
  EXPECT_TRUE(std::regex_match(text(run, "tfSync"), kSaved)) << text(run, "tfSync");
  EXPECT_EQ(text(run, "tfDone"), "Activities done: 3 of 160");
  EXPECT_EQ(run.frame("mcParents/mcArea/mcAct_" + unit1[2]), 3);
  EXPECT_EQ(run.find("mcParents/mcArea/mcUnit_1/tfStars")->text(), "★ 8");
  auto [results, access] =
      MenuHarness::serviceRecords(run.driver(), "page@example.com", kPassword, child);
  EXPECT_EQ(results.size(), 3u);
}

}  // namespace parent_area
