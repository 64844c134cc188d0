// The menu module headless against a real ovan-service: start-up, the forms and their checks,
// the map's locking, stars and focus, activities with their results and progression, "Next",
// the version check, failures during play, and play without the service.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <thread>

#include "ClockedConnect.h"
#include "MenuHarness.h"
#include "Runtime.h"
#include "SilentServer.h"
#include "cConnect.h"
#include "cOvan_Menu.h"

namespace {

// The account of the tests below. The password has nine characters because the sign-up form
// refuses fewer than eight.
const std::string kEmail = "ana@example.com";
const std::string kPassword = "secret123";

// GoogleTest builds a new fixture for each test, so each one has a service of its own and may
// register the same address again.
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
  // The form clip shows one form per frame. Frame 1 is the sign-in form, the place the menu also
  // returns to when a sign-in is refused.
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
  // Indexed by guid, so of two entries for one activity the later one would count. Comparing whole
  // maps also shows a result that should not be there.
  std::map<std::string, int> out;
  for (const auto& e : vList.asArray()) out[e["guid"].asString()] = e["star"].asNumber();
  return out;
}

// The frames of the form mark the way: 7 after the sign-up, 11 for the first child, 15 for the
// list of children. The form's own error text is printed when a step ends on another frame.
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
  // One list of activities per unit found, so the size is the number of units.
  EXPECT_EQ(h.menu().mActivityList.size(), 40u);
  EXPECT_TRUE(h.find("mcMap/pbUnit_1_1")->mouseEnabled());
  EXPECT_FALSE(h.find("mcMap/pbUnit_1_2")->mouseEnabled());
  // Kept from this run, because the service is asked for this child's records at the very end,
  // after two restarts.
  const std::int32_t child = h.menu().mChildID;

  h.click("mcMap/pbUnit_1_1");
  ASSERT_TRUE(h.settleIn("Idle"));
  ASSERT_TRUE(h.shown("mcPopup_Activity"));
  EXPECT_FALSE(h.shown("mcPopup_Activity/mcScore_LVL01_U01A01"));
  // Gives the first activity 3 stars and the second 2. From the same counter follows how many
  // answers the activities must have heard: 4 - 3 = 1, then 4 - 2 = 2.
  int stars = 3;
  for (const std::string id : {"LVL01_U01A01", "LVL01_U01A02"}) {
    h.click("mcPopup_Activity/pbActivity_" + id);
    ASSERT_TRUE(h.until([&] { return h.activity() != nullptr; }));
    EXPECT_FALSE(h.menu().pVisible());
    EXPECT_TRUE(Runtime::get().playingSounds().empty());
    // The result is reported first and its answer awaited; leaving comes after it, so the pop-up
    // already shows the new stars when the menu returns.
    h.activity()->fFinish(stars);
    ASSERT_TRUE(
        h.until([&] { return FakeActivity::heard.size() == static_cast<std::size_t>(4 - stars); }));
    h.activity()->fLeave();
    ASSERT_TRUE(h.settleIn("Idle"));
    // Frame 1 stands for no stars, so 3 stars show frame 4 and 2 stars frame 3.
    EXPECT_EQ(h.frame("mcPopup_Activity/mcScore_" + id), stars + 1);
    --stars;
  }
  EXPECT_EQ(FakeActivity::heard, (std::vector<std::string>{"Play_Result", "Play_Result"}));
  // The unit's stars are added up on the map: 3 + 2 = 5, shown by frame 6. With both results
  // there, the second unit opens.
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
  // The activity gets its answer without a service too; otherwise a child playing offline would
  // wait at the result.
  ASSERT_TRUE(h.until([&] { return FakeActivity::heard.size() == 3; }));
  h.activity()->fLeave();
  ASSERT_TRUE(h.settleIn("Idle"));
  EXPECT_EQ(h.frame("mcMap/mcStar_1_2"), 2);

  // With the service back, the start sends what was played offline.
  h.restart(service.endpoint());
  auto [results, access] = MenuHarness::serviceRecords(h.driver(), kEmail, kPassword, child);
  // All three results have reached the service, the last from the run that had none, and the
  // reached unit is still 2, since one result does not finish a unit of two activities.
  EXPECT_EQ(starsOf(results), (std::map<std::string, int>{
                                  {"LVL01_U01A01", 3}, {"LVL01_U01A02", 2}, {"LVL01_U02A01", 1}}));
  EXPECT_EQ(access["access_unit"].asNumber(), 2);
}

}  // namespace

namespace {

// The fixed date in April 2024 makes a prepared result older than what a test plays afterwards, so
// the played one replaces it.
Json entry(const std::string& vGuid, int vStar, int vHasScore = 1) {
  return Json::Object{{"guid", vGuid},
                      {"has_score", vHasScore},
                      {"percent", 0},
                      {"timestamp", "2024-04-01 09:00:00"},
                      {"star", vStar}};
}

// Results for every activity of units vFrom to vTo.
Json::Array unitsDone(int vFrom, int vTo, int vPerUnit = 2, int vStar = 1) {
  // Walks the units and, within each, the activities from 1. If vTo is below vFrom, the list is
  // empty.
  Json::Array out;
  for (int u = vFrom; u <= vTo; ++u)
    for (int a = 1; a <= vPerUnit; ++a) out.push_back(entry(MenuScene::activityId(u, a), vStar));
  return out;
}

// Four units make a level, and the integer division rounds up: units 1 to 4 give level 1, unit 5
// gives 2 and 41, one past the last unit, gives 11.
Json access(int vUnit) {
  return Json::Object{{"access_level", (vUnit + 3) / 4}, {"access_unit", vUnit}};
}

// The map as a child with these results and this progress sees it, after a new unit scan.
void showMap(MenuHarness& h, Json::Array vResult, int vAccessUnit) {
  // Puts the data into the menu directly and enters "CheckActivity", which scans the units and
  // ends on the map, so no child has to play its way there. A failing ASSERT here leaves this
  // helper, not the test that called it.
  h.menu().mResult = std::move(vResult);
  h.menu().mGameAccessData = access(vAccessUnit);
  h.menu().pState("CheckActivity");
  ASSERT_TRUE(h.settleIn("Idle"));
}

// The button's place is relative to its parent, so it is the parent that converts it to the height
// on the screen, with the map's own shift included.
double unitHeight(MenuHarness& h, const std::string& vButton) {
  ElementPtr b = h.find("mcMap/" + vButton);
  return b->parent()->localToGlobal({b->x(), b->y()}).y;
}

struct FocusCase {
  std::string screen;
  int accessUnit;
  std::string button;
  double height;  // where the button lands, or below 0: the map's bounds hold it
  double mapY;
};

// Each case starts its own runtime, because the size of the screen is a setting read from the
// start.
class MenuFocusTest : public MenuTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(MenuFocusTest, PutsTheChildsUnitAtItsHeight) {
  const FocusCase& c = GetParam();
  MenuHarness h(service, {{"screen", c.screen}});
  h.start();
  showMap(h, {}, c.accessUnit);
  // A height below 0 means the map's bounds decide where the unit lands, so the map's own position
  // is all there is to compare.
  if (c.height >= 0) {
    EXPECT_DOUBLE_EQ(unitHeight(h, c.button), c.height);
  }
  EXPECT_DOUBLE_EQ(h.find("mcMap")->y(), c.mapY);
  EXPECT_DOUBLE_EQ(h.find("mcMap")->x(), 0);
}

// Unit 5 is to land at 384, half of 768, on the first screen and at 335 on the second, so the
// map's y is that height less the unit's place on the map. The map may go from 0 down to the
// screen's height less MapHeight.
INSTANTIATE_TEST_SUITE_P(
    Screens, MenuFocusTest,
    ::testing::Values(FocusCase{"1024x768", 5, "pbUnit_2_5", 384, 384 - MenuScene::unitY(5)},
                      FocusCase{"1280x800", 5, "pbUnit_2_5", 335, 335 - MenuScene::unitY(5)},
                      // The whole course done: the last unit; the map stops at its top.
                      FocusCase{"1024x768", 41, "pbUnit_10_40", -1, 0},
                      // The first unit would lift the map above its lowest place.
                      FocusCase{"1024x768", 1, "pbUnit_1_1", -1, 768 - MenuScene::MapHeight}));

TEST_F(MenuTest, LocksTheUnitsAfterTheOnesWithAllResults) {
  MenuHarness h(service);
  h.start();
  showMap(h, unitsDone(1, 4), 5);
  for (int u = 1; u <= 40; ++u) {
    // Builds the names from level and unit: unit 5 is "2_5", because (5 + 3) / 4 = 2.
    std::string s = std::to_string((u + 3) / 4) + "_" + std::to_string(u);
    SCOPED_TRACE("unit " + std::to_string(u));
    EXPECT_TRUE(h.shown("mcMap/pbUnit_" + s));
    // The units 1 to 4 have all their results and unit 5 is the reached one, so five buttons work.
    // The locked ones stay visible but without a star.
    EXPECT_EQ(h.find("mcMap/pbUnit_" + s)->mouseEnabled(), u <= 5);
    EXPECT_EQ(h.shown("mcMap/mcStar_" + s), u <= 5);
  }
  // Two activities with one star each make 2, so frame 3; the reached unit 5 has none yet and
  // shows frame 1.
  EXPECT_EQ(h.frame("mcMap/mcStar_1_4"), 3);
  EXPECT_EQ(h.frame("mcMap/mcStar_2_5"), 1);
}

TEST_F(MenuTest, HidesTheUnitsAScanDidNotFind) {
  MenuScene scene;
  scene.units = 12;
  MenuHarness h(service, {}, scene);
  h.start();
  // The reached unit 13 lies one past the twelve the scan finds. The finished child has to be able
  // to open unit 12, while 13 gets no button.
  showMap(h, unitsDone(1, 12), 13);
  EXPECT_EQ(h.menu().mActivityList.size(), 12u);
  EXPECT_TRUE(h.find("mcMap/pbUnit_3_12")->mouseEnabled());
  for (int u = 13; u <= 40; ++u) {
    std::string s = std::to_string((u + 3) / 4) + "_" + std::to_string(u);
    EXPECT_FALSE(h.shown("mcMap/pbUnit_" + s)) << u;
    EXPECT_FALSE(h.shown("mcMap/mcStar_" + s)) << u;
  }
}

TEST_F(MenuTest, AddsTheScoredStarsOnTheMapAndShowsThemInThePopup) {
  MenuScene scene;
  scene.activitiesPerUnit = 3;
  MenuHarness h(service, {}, scene);
  h.start();
  // Unit 1 adds 3 + 2 + 0 = 5 stars, frame 6. In unit 2 the entry with 3 stars has has_score 0 and
  // is not added, so its single star gives frame 2.
  showMap(h,
          {entry("LVL01_U01A01", 3), entry("LVL01_U01A02", 2), entry("LVL01_U01A03", 0),
           entry("LVL01_U02A01", 3, 0), entry("LVL01_U02A02", 1)},
          2);
  EXPECT_EQ(h.frame("mcMap/mcStar_1_1"), 6);
  EXPECT_EQ(h.frame("mcMap/mcStar_1_2"), 2);
  h.click("mcMap/pbUnit_1_2");
  ASSERT_TRUE(h.settleIn("Idle"));
  // The pop-up tells three states apart: a result without a score shows frame 5, one star shows
  // frame 2, and an activity without a result shows no score at all.
  EXPECT_EQ(h.frame("mcPopup_Activity/mcScore_LVL01_U02A01"), 5);
  EXPECT_EQ(h.frame("mcPopup_Activity/mcScore_LVL01_U02A02"), 2);
  EXPECT_FALSE(h.shown("mcPopup_Activity/mcScore_LVL01_U02A03"));
  // Signing out and in again scans the course anew from its first unit.
  h.click("pbSignOut");
  h.click("mcPopup/pbYes");
  ASSERT_TRUE(h.settleIn("Idle"));
  EXPECT_TRUE(h.shown("mcForm"));
  showMap(h, {}, 1);
  // A list that went on from the scan before would have more than 40 entries, or not begin with
  // the first unit's activity.
  EXPECT_EQ(h.menu().mActivityList.size(), 40u);
  EXPECT_EQ(h.menu().mActivityList[0].front(), "LVL01_U01A01");
}

TEST_F(MenuTest, DraggingTheMapMovesItUpAndDownOnly) {
  MenuHarness h(service);
  h.start();
  showMap(h, {}, 5);
  // Taken after the map has been focused on unit 5, since the drag is measured from there.
  double y = h.find("mcMap")->y();
  TestDriver& d = h.driver();
  // The pointer goes 200 to the right and 100 up. The first is ignored; the second moves the map
  // by the full 100.
  d.moveTo({20, 700});
  d.press({20, 700});
  d.moveTo({220, 600});
  d.release({220, 600});
  ASSERT_TRUE(h.settleIn("Idle"));
  EXPECT_DOUBLE_EQ(h.find("mcMap")->x(), 0);
  EXPECT_DOUBLE_EQ(h.find("mcMap")->y(), y - 100);
}

TEST(MenuVersionTest, ComparesVersionsPartByPartAsNumbers) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  for (const Case& c :
       {Case{"1.4.0", "1.4.0", 0}, Case{"1.4.0", "1.10.0", -1}, Case{"1.3.12", "1.4.0", -1},
        Case{"1.4.0", "2.0", -1}, Case{"1.4.0", "1.5", -1}, Case{"1.4", "1.4.0", 0},
        Case{"1.4.0", "1.4.0.1", -1}, Case{"10.0", "9.99.99", 1}}) {
    EXPECT_EQ(cOvan_Menu::fCompareVersions(c.a, c.b), c.order) << c.a << " " << c.b;
    // Swapping the two versions must turn the sign, so each case is checked in both directions.
    EXPECT_EQ(cOvan_Menu::fCompareVersions(c.b, c.a), -c.order) << c.b << " " << c.a;
  }
  // An empty text or part, a letter, a sign, a dot at the end and a number beyond a signed 64-bit
  // integer are no versions; the answer then tests as false.
  for (const char* bad : {"", "1..0", "1.4.x", "-1.4", "1.4.0.", "12345678901234567890"})
    EXPECT_FALSE(cOvan_Menu::fCompareVersions("1.4.0", bad)) << bad;
}

struct VersionCase {
  std::string service;
  std::string platform;
  bool offered;
};

// Does not build on MenuTest, because each case needs a service started with a version of its own.
class MenuUpdateTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(MenuUpdateTest, OffersANewerVersionOnTheMap) {
  const VersionCase& c = GetParam();
  // The service is told which version to report; the menu asks for it and decides about the offer
  // by itself.
  LoopbackService service({"--app-version", c.service});
  MenuHarness h(service, {{"platform", c.platform}});
  h.start();
  showMap(h, {}, 1);
  EXPECT_EQ(h.shown("mcPopup"), c.offered);
  // Without an offer there is no pop-up to look into, and the click on its button below would find
  // nothing.
  if (!c.offered) return;
  EXPECT_EQ(h.find("mcPopup")->currentFrame(), 2);
  h.click("mcPopup/pbYes");
  EXPECT_FALSE(h.shown("mcPopup"));
  // Accepting closes the pop-up on each platform, but only on "AND" does it open a store page;
  // elsewhere the list of opened addresses must stay empty.
  std::vector<std::string> opened;
  if (c.platform == "AND")
    opened.push_back("market://details?id=air.com.Ovanlearning.kivoriamobile");
  EXPECT_EQ(Runtime::get().host().openedUrls, opened);
}

// An equal version and the lower 1.3.12 are not offered, while 1.10.0, 2.0 and 1.5 are, with parts
// of two digits and versions of two parts among them.
INSTANTIATE_TEST_SUITE_P(
    Versions, MenuUpdateTest,
    ::testing::Values(VersionCase{"1.10.0", "AND", true}, VersionCase{"2.0", "WIN", true},
                      VersionCase{"1.5", "WIN", true}, VersionCase{"1.10.0", "IOS", true},
                      VersionCase{"1.3.12", "WIN", false}, VersionCase{"1.4.0", "WIN", false}));

}  // namespace

namespace {

// What is typed into the form, whether a country is picked, and the message that must result.
// First name and address are the same in each case.
struct SignUpCase {
  std::string lastName;
  std::string password;
  std::string password2;
  bool country;
  std::string message;
};

class MenuSignUpTest : public MenuTest, public ::testing::WithParamInterface<SignUpCase> {};

TEST_P(MenuSignUpTest, ChecksTheFieldsInOrder) {
  const SignUpCase& c = GetParam();
  MenuHarness h(service);
  h.start();
  h.click("mcForm/pbForm_SignUp");
  ASSERT_TRUE(h.settleIn("Idle"));
  h.fill("mcForm/tfInput_first_name", "Ana");
  h.fill("mcForm/tfInput_last_name", c.lastName);
  h.fill("mcForm/tfInput_email", kEmail);
  h.fill("mcForm/tfInput_password", c.password);
  h.fill("mcForm/tfInput_password2", c.password2);
  // Picking an option also has to close the list.
  if (c.country) {
    h.click("mcForm/pbDroplist");
    h.clickText("mcForm/ctOption_4");
    EXPECT_FALSE(h.shown("mcForm/mcDroplist"));
  }
  h.click("mcForm/pbSubmit");
  ASSERT_TRUE(h.settleIn("Idle"));
  EXPECT_TRUE(h.shown("mcForm/mcErrorMsg"));
  EXPECT_EQ(h.text("mcForm/mcErrorMsg/tfMsg"), c.message);
  // The typed text stays in the form after a refusal and the menu takes input again, so a parent
  // can correct one field and submit once more.
  EXPECT_EQ(h.text("mcForm/tfInput_password"), c.password);
  EXPECT_TRUE(h.menu().pEnabled());
}

// The order shows where a case breaks two rules: the first has an empty name and passwords that
// differ, and the empty field is what is told. Seven equal characters pass the comparison and fail
// by their length.
INSTANTIATE_TEST_SUITE_P(
    Messages, MenuSignUpTest,
    ::testing::Values(
        SignUpCase{"", "abcdefgh", "abcdefgX", true, "Please fill in all the fields."},
        SignUpCase{"Lee", "abcdefgh", "abcdefgh", false, "Please fill in all the fields."},
        SignUpCase{"Lee", "abcdefgh", "abcdefgX", true, "Your passwords do not match. Try again."},
        SignUpCase{"Lee", "abcdefg", "abcdefg", true, "Password must be at least 8 characters."},
        // Eight characters as a reader counts them, fewer than eight bytes would say otherwise.
        SignUpCase{"Lee", "éèêëàâäç", "éèêëàâäX", true,
                   "Your passwords do not match. Try again."}));

TEST_F(MenuTest, SignsUpWithTheFirstCountryOfAName) {
  MenuHarness h(service);
  h.start();
  h.click("mcForm/pbForm_SignUp");
  ASSERT_TRUE(h.settleIn("Idle"));
  h.fill("mcForm/tfInput_first_name", "Ana");
  h.fill("mcForm/tfInput_last_name", "Lee");
  h.fill("mcForm/tfInput_email", kEmail);
  h.fill("mcForm/tfInput_password", kPassword);
  h.fill("mcForm/tfInput_password2", kPassword);
  h.click("mcForm/pbDroplist");
  // "Ireland" stands twice in the list: 7 and 23; the service knows 7 only.
  h.clickText("mcForm/ctOption_23");
  EXPECT_EQ(h.text("mcForm/tfOption"), "Ireland");
  h.click("mcForm/pbSubmit");
  ASSERT_TRUE(h.settleIn("Idle"));
  // Frame 7 means the service accepted the sign-up. It would have refused the number 23, so the
  // form sent 7, the first entry with that name.
  EXPECT_EQ(h.frame("mcForm"), 7) << h.text("mcForm/mcErrorMsg/tfMsg");
}

TEST_F(MenuTest, TypesWithTheOnScreenKeyboard) {
  MenuHarness h(service);
  h.start();
  h.click("mcForm/tfInput_email");
  EXPECT_TRUE(h.shown("mcForm/mcWgtKeyboard"));
  // Traced: "a", then capitals on for "B" and off again, "@", a "*" that Backspace takes away, "-"
  // and "7", which leaves "aB@-7".
  for (const char* key : {"a", "Caps", "B", "Caps", "At", "Multiply", "Backspace", "Dash", "7"})
    h.click(std::string("mcForm/pbKey_") + key);
  EXPECT_EQ(h.text("mcForm/tfInput_email"), "aB@-7");
  EXPECT_TRUE(h.shown("mcForm/mcWgtKeyboard"));
  // The text already has five characters. With the limit at 5 the letter x is dropped, while the
  // plus key still adds its sign and makes six.
  h.find("mcForm/tfInput_email")->setMaxChars(5);
  h.click("mcForm/pbKey_x");
  h.click("mcForm/pbKey_Plus");
  EXPECT_EQ(h.text("mcForm/tfInput_email"), "aB@-7+");
  // A hint takes the keyboard's place, so opening one closes the keyboard.
  h.click("mcForm/pbHint_1");
  EXPECT_FALSE(h.shown("mcForm/mcWgtKeyboard"));
  EXPECT_TRUE(h.shown("mcForm/mcHint"));
  h.click("mcForm/mcHint/pbClose");
  EXPECT_FALSE(h.shown("mcForm/mcHint"));
}

TEST_F(MenuTest, ShowsOneRowPerChildAndTheLinkBelowThree) {
  // The harness is a temporary, used only for its driver to register the account. The account
  // outlives it because the service belongs to the fixture.
  MenuHarness::prepareParent(MenuHarness(service).driver(), kEmail, kPassword, {"Mia"});
  // The rounds build on each other: the first only looks at Mia, the second adds Leo and Ida to
  // the same account and so reaches three. Turned round, the case with one child would find three.
  for (int children : {1, 3}) {
    SCOPED_TRACE(children);
    MenuHarness h(service);
    h.start();
    if (children == 3) {
      h.signIn(kEmail, kPassword);
      h.click("mcForm/pbForm_CreateChild");
      h.settleIn("Idle");
      h.createChild("Leo");
      h.click("mcForm/pbForm_CreateChild");
      h.settleIn("Idle");
      h.createChild("Ida");
    } else {
      h.signIn(kEmail, kPassword);
    }
    ASSERT_EQ(h.frame("mcForm"), 15) << h.text("mcForm/mcErrorMsg/tfMsg");
    // No child is chosen by signing in, not even a single one; -1 stands until a row is tapped.
    EXPECT_EQ(h.menu().mChildID, -1);
    for (int i = 0; i < 3; ++i) {
      // Rows are numbered from 0, so with one child only row 0 is shown, together with its start
      // button.
      EXPECT_EQ(h.shown("mcForm/tfChild_" + std::to_string(i)), i < children);
      EXPECT_EQ(h.shown("mcForm/pbStart_" + std::to_string(i)), i < children);
    }
    EXPECT_EQ(h.text("mcForm/tfChild_0"), "Mia");
    EXPECT_EQ(h.shown("mcForm/pbForm_CreateChild"), children < 3);
  }
}

TEST_F(MenuTest, BackToTheChildrenIsOfferedOnlyWhenThereAreSome) {
  MenuHarness::prepareParent(MenuHarness(service).driver(), kEmail, kPassword, {});
  MenuHarness h(service);
  h.start();
  h.signIn(kEmail, kPassword);
  ASSERT_TRUE(h.settleIn("Idle"));
  // A parent without children is taken straight to the form for the first one, where the way back
  // would lead to an empty list.
  ASSERT_EQ(h.menu().mCurrForm, "CreateChild");
  EXPECT_FALSE(h.shown("mcForm/pbForm_SelectChild"));
  h.createChild("Mia");
  ASSERT_TRUE(h.settleIn("Idle"));
  h.click("mcForm/pbForm_CreateChild");
  ASSERT_TRUE(h.settleIn("Idle"));
  ASSERT_EQ(h.menu().mCurrForm, "CreateChild");
  EXPECT_TRUE(h.shown("mcForm/pbForm_SelectChild"));
}

TEST_F(MenuTest, AskedForANewPasswordChangesItAndGoesOn) {
  MenuHarness h(service);
  MenuHarness::prepareParent(h.driver(), kEmail, kPassword, {"Mia"});
  h.start();
  h.click("mcForm/pbForm_ForgetPassword");
  ASSERT_TRUE(h.settleIn("Idle"));
  h.fill("mcForm/tfInput_email", kEmail);
  h.click("mcForm/pbSubmit");
  ASSERT_TRUE(h.settleIn("Idle"));
  ASSERT_EQ(h.frame("mcForm"), 9);
  // The temporary password comes by mail, which the service writes on its own thread and
  // renames into the outbox once whole: wait for it, with a bound.
  std::string mail;
  auto outbox = service.dataFolder() / "outbox";
  // Measured with the steady clock, which a change of the system time does not move, so the bound
  // of 20 s holds.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (mail.empty() && std::chrono::steady_clock::now() < deadline) {
    // With an error code the iterator does not throw while the folder does not exist yet; the loop
    // then has nothing to go through and the next round looks again.
    std::error_code ec;
    for (const auto& f : std::filesystem::directory_iterator(outbox, ec)) {
      // A mail still being written has another name until it is renamed, so other endings are
      // passed over.
      if (f.path().extension() != ".eml") continue;
      std::ifstream in(f.path());
      std::string text(std::istreambuf_iterator<char>(in), {});
      // The sign-up's welcome lies in the outbox too.
      if (text.find("Your new Ovan password") != std::string::npos) mail = text;
    }
    if (mail.empty()) std::this_thread::yield();
  }
  std::smatch m;
  // Takes the first run of at least six letters or digits behind "password", a colon and optional
  // spaces; m[1] is that run. The match points into mail, which is therefore left unchanged from
  // here on.
  ASSERT_TRUE(std::regex_search(mail, m, std::regex("password[^:]*:\\s*([A-Za-z0-9]{6,})")))
      << mail;
  h.click("mcForm/pbForm_SignIn");
  ASSERT_TRUE(h.settleIn("Idle"));
  h.signIn(kEmail, m[1]);
  // Frame 13 is the form that asks for a new password, which the service demands after a sign-in
  // with the one it mailed.
  ASSERT_EQ(h.frame("mcForm"), 13) << h.text("mcForm/mcErrorMsg/tfMsg");
  h.fill("mcForm/tfInput_password", "newsecret1");
  h.fill("mcForm/tfInput_password2", "newsecret1");
  h.click("mcForm/pbSubmit");
  ASSERT_TRUE(h.settleIn("Idle"));
  EXPECT_EQ(h.frame("mcForm"), 15) << h.text("mcForm/mcErrorMsg/tfMsg");
  EXPECT_GT(h.menu().mParentID, 0);
}

}  // namespace

namespace {

// A parent with one child, signed in through the forms, the child picked: the map is shown.
void onTheMap(MenuHarness& h) {
  // The account is made at the service before the menu starts, and the menu then goes the way of a
  // parent: sign in, tap the first child. The checks at the end stop this helper only; a test that
  // needs the map fails later on its own checks.
  MenuHarness::prepareParent(h.driver(), kEmail, kPassword, {"Mia"});
  h.start();
  h.signIn(kEmail, kPassword);
  h.click("mcForm/pbStart_0");
  ASSERT_TRUE(h.settleIn("Idle"));
  ASSERT_TRUE(h.shown("mcMap"));
}

// The activity vId runs (launched by the menu), reaches its result with vStars, hears the menu's
// answer and leaves.
void playTo(MenuHarness& h, const std::string& vId, int vStars, bool vNext) {
  // Waits for the activity with this folder and not for just any: after "Next" the one before may
  // still be there.
  ASSERT_TRUE(h.until([&] { return h.activity() && h.activity()->pFolder() == vId; })) << vId;
  // Counted before the result is reported, so the wait below cannot be met by an answer to an
  // earlier activity.
  std::size_t heard = FakeActivity::heard.size();
  h.activity()->fFinish(vStars);
  ASSERT_TRUE(h.until([&] { return FakeActivity::heard.size() > heard; }));
  EXPECT_EQ(FakeActivity::heard.back(), "Play_Result");
  // With vNext the menu goes on to another activity; without it, it returns to the unit. Because
  // of this the helper does not wait for "Idle" but leaves that to the caller.
  h.activity()->fLeave(vNext);
  h.driver().settle();
}

// Works out the level from the unit, so unit 5 is the button "pbUnit_2_5". The unit has to be
// unlocked, or the pop-up does not open and the last check fails.
void openUnit(MenuHarness& h, int vUnit) {
  h.click("mcMap/pbUnit_" + std::to_string((vUnit + 3) / 4) + "_" + std::to_string(vUnit));
  ASSERT_TRUE(h.settleIn("Idle"));
  ASSERT_TRUE(h.shown("mcPopup_Activity"));
}

// The unit to finish, and the reached unit and level that must follow from it.
struct ProgressCase {
  int unit;
  int accessUnit;
  int accessLevel;
};

class MenuProgressTest : public MenuTest, public ::testing::WithParamInterface<ProgressCase> {};

TEST_F(MenuTest, ASignedInStartShowsTheStoredStarsAtOnceAndSyncsBehindTheMap) {
  MenuHarness h(service);
  onTheMap(h);
  openUnit(h, 1);
  h.click("mcPopup_Activity/pbActivity_" + MenuScene::activityId(1, 1));
  playTo(h, MenuScene::activityId(1, 1), 2, false);
  ASSERT_TRUE(h.settleIn("Idle"));

  // Takes the menu's requests but leaves them without an answer until it is closed, so the stars
  // seen on the map can only come from the device.
  SilentServer silent;
  h.relaunch(silent.url("/webService/default/index"));
  // Waits for the map and "Idle" together while the sync is still out. A start that waited for the
  // service would not get here.
  ASSERT_TRUE(h.until([&] { return h.state() == "Idle" && h.shown("mcMap"); }))
      << "the map waited for the service";
  EXPECT_EQ(h.frame("mcMap/mcStar_1_1"), 1 + 2);
  EXPECT_TRUE(h.find("mcMap/pbUnit_1_1")->mouseEnabled());
  // Nothing has failed yet, so nothing may be told.
  EXPECT_EQ(Runtime::get().message(), "");

  // The service's failure is told as the sync's status; the child stays where it is.
  silent.close();
  ASSERT_TRUE(h.until([&] { return !Runtime::get().message().empty(); }));
  EXPECT_NE(Runtime::get().message().find("kept on this device"), std::string::npos)
      << Runtime::get().message();
  EXPECT_EQ(h.state(), "Idle");
  EXPECT_TRUE(h.shown("mcMap"));
  EXPECT_EQ(h.frame("mcMap/mcStar_1_1"), 1 + 2);

  // With the service back, the next start sends what the device holds and checks the version.
  h.restart(service.endpoint());
  EXPECT_TRUE(h.shown("mcMap"));
  auto [results, access] =
      MenuHarness::serviceRecords(h.driver(), kEmail, kPassword, h.menu().mChildID);
  // The one result has arrived at the service. The unit has a second activity without a result, so
  // the reached unit stays 1.
  EXPECT_EQ(results.size(), 1u);
  EXPECT_EQ(access["access_unit"].asNumber(), 1);
}

TEST_P(MenuProgressTest, TheLastResultOfTheReachedUnitMovesTheChildOn) {
  const ProgressCase& c = GetParam();
  MenuHarness h(service);
  onTheMap(h);
  // All units before this one are done and the first of its two activities has 2 stars, so the one
  // played below completes it.
  Json::Array results = unitsDone(1, c.unit - 1);
  results.push_back(entry(MenuScene::activityId(c.unit, 1), 2));
  showMap(h, results, c.unit);
  openUnit(h, c.unit);
  h.click("mcPopup_Activity/pbActivity_" + MenuScene::activityId(c.unit, 2));
  playTo(h, MenuScene::activityId(c.unit, 2), 3, false);
  ASSERT_TRUE(h.settleIn("Idle"));
  // Finishing unit 4 moves the child to unit 5 and level 2. Finishing 40 moves it to 41 and level
  // 11, which exist only as the sign of a finished course.
  EXPECT_EQ(h.menu().mGameAccessData["access_unit"].asNumber(), c.accessUnit);
  EXPECT_EQ(h.menu().mGameAccessData["access_level"].asNumber(), c.accessLevel);
  auto [stored, access] =
      MenuHarness::serviceRecords(h.driver(), kEmail, kPassword, h.menu().mChildID);
  // For unit 4 the prepared list has 3 * 2 + 1 = 7 entries, and the one just played makes 8. The
  // prepared ones were never sent on their own, so playing sends the whole list.
  EXPECT_EQ(stored.size(), results.size() + 1);
  EXPECT_EQ(access["access_unit"].asNumber(), c.accessUnit);

  // A repeat with fewer stars replaces the result; the progress stays where it is.
  h.click("mcPopup_Activity/pbActivity_" + MenuScene::activityId(c.unit, 1));
  // Leaves with "Next" only in unit 40, where no further unit follows.
  playTo(h, MenuScene::activityId(c.unit, 1), 0, c.unit == 40);
  ASSERT_TRUE(h.settleIn("Idle"));
  EXPECT_EQ(h.menu().mGameAccessData["access_unit"].asNumber(), c.accessUnit);
  const std::string stars =
      "mcMap/mcStar_" + std::to_string((c.unit + 3) / 4) + "_" + std::to_string(c.unit);
  // The 2 stars of the first activity are replaced by 0, so the map shows 0 + 3 stars, frame 4,
  // and not the best result of each.
  EXPECT_EQ(h.frame(stars), 1 + 3);
  if (c.unit == 40) {
    // "Next" after the last activity of the course: back on the map, with the music.
    EXPECT_FALSE(h.shown("mcPopup_Activity"));
    EXPECT_EQ(Runtime::get().playingSounds(), std::vector<std::string>{"BGM.mp3"});
  }
}

// A unit at the end of a level and the last one of the course, the two places where level and unit
// change together.
INSTANTIATE_TEST_SUITE_P(Units, MenuProgressTest,
                         ::testing::Values(ProgressCase{4, 5, 2}, ProgressCase{40, 41, 11}));

TEST_F(MenuTest, NextGoesToTheFirstActivityWithoutAResultThenToTheNextUnit) {
  MenuScene scene;
  scene.activitiesPerUnit = 3;
  MenuHarness h(service, {}, scene);
  onTheMap(h);
  // Only the third activity has a result, which leaves a gap before it for "Next" to find.
  showMap(h, {entry("LVL01_U01A03", 1)}, 1);
  openUnit(h, 1);
  h.click("mcPopup_Activity/pbActivity_LVL01_U01A02");
  // After the second activity "Next" does not go on to the third, which has a result, but back to
  // the first. That one completes the unit, so the following "Next" opens unit 2.
  playTo(h, "LVL01_U01A02", 2, true);
  playTo(h, "LVL01_U01A01", 2, true);
  ASSERT_TRUE(h.until([&] { return h.activity() != nullptr; }));
  EXPECT_EQ(h.activity()->pFolder(), "LVL01_U02A01");
  // The menu has moved its current unit while the activity runs; the pop-up shown after leaving is
  // therefore that of unit 2.
  EXPECT_EQ(h.menu().mUnitN, 2);
  EXPECT_TRUE(h.find("mcMap/pbUnit_1_2")->mouseEnabled());
  EXPECT_EQ(h.frame("mcMap/mcStar_1_2"), 1);
  // The map is focused on the child's unit 2, which the lowest place of the map holds.
  EXPECT_EQ(h.menu().mGameAccessData["access_unit"].asNumber(), 2);
  EXPECT_DOUBLE_EQ(h.find("mcMap")->y(), 768 - MenuScene::MapHeight);
  // Closing without a result goes back to the unit's pop-up.
  h.activity()->fLeave();
  ASSERT_TRUE(h.settleIn("Idle"));
  EXPECT_TRUE(h.shown("mcPopup_Activity"));
  EXPECT_EQ(h.find("mcPopup_Activity")->currentFrame(), 2);
}

TEST_F(MenuTest, ClosingAnUnfinishedUnitKeepsTheNextOneLocked) {
  // One of the unit's two activities gets a result. The stars count on the map at once, 1 + 3 =
  // frame 4, but the next unit needs both.
  MenuHarness h(service);
  onTheMap(h);
  openUnit(h, 1);
  h.click("mcPopup_Activity/pbActivity_LVL01_U01A01");
  playTo(h, "LVL01_U01A01", 3, false);
  ASSERT_TRUE(h.settleIn("Idle"));
  EXPECT_FALSE(h.find("mcMap/pbUnit_1_2")->mouseEnabled());
  EXPECT_FALSE(h.shown("mcMap/mcStar_1_2"));
  EXPECT_EQ(h.frame("mcMap/mcStar_1_1"), 4);
}

// A damaged activity, and one whose artwork fails while it runs, end only themselves: the child
// is told kindly and stays with the unit, and the trace names the activity and the fault.
TEST_F(MenuTest, AFaultyActivityLeavesTheChildOnTheMapWithAKindWord) {
  MenuHarness h(service);
  onTheMap(h);
  openUnit(h, 1);
  // Overwrites the module after the pop-up is open, so the menu has listed the activity and meets
  // the damage only when it loads it.
  h.driver().writeModule("LVL01_U01A01/LVL01_U01A01", "{ this is no module");
  h.click("mcPopup_Activity/pbActivity_LVL01_U01A01");
  ASSERT_TRUE(h.settleIn("Idle"));
  EXPECT_EQ(h.activity(), nullptr);
  EXPECT_TRUE(h.shown("mcPopup_Activity"));
  EXPECT_TRUE(h.find("mcMap")->onStage() && h.menu().pVisible());
  EXPECT_EQ(h.driver().runtime().message(), cOvan_Menu::Message_ActivityFault);
  const auto& trace = h.driver().runtime().traceLines();
  // The lines below read the last entry of the trace, so there has to be one.
  ASSERT_FALSE(trace.empty());
  EXPECT_NE(trace.back().find("LVL01_U01A01"), std::string::npos) << trace.back();
  EXPECT_NE(trace.back().find("cannot be played"), std::string::npos) << trace.back();
}

TEST_F(MenuTest, AServiceFailureDuringPlayEndsTheActivityAndSignsOut) {
  MenuHarness h(service);
  onTheMap(h);
  openUnit(h, 1);
  h.click("mcPopup_Activity/pbActivity_LVL01_U01A01");
  ASSERT_TRUE(h.until([&] { return h.activity() != nullptr; }));
  // The stored digest is refused from now on. The activity is already running, so its result is
  // the first call to hear of it.
  MenuHarness::changePassword(h.driver(), kEmail, kPassword, "changed-elsewhere");
  h.activity()->fFinish(3);
  ASSERT_TRUE(h.until([&] { return h.activity() == nullptr; }));
  ASSERT_TRUE(h.settleIn("Idle"));
  // The activity is told to end in place of the usual "Play_Result", and it hears nothing else.
  EXPECT_EQ(FakeActivity::heard, std::vector<std::string>{"Error_Terminate"});
  EXPECT_TRUE(h.shown("mcForm"));
  EXPECT_EQ(h.frame("mcForm"), 1);
  // The message is shown inside the sign-in form, where the parent has to act, and not in the
  // menu's own message box.
  EXPECT_TRUE(h.shown("mcForm/mcErrorMsg"));
  EXPECT_FALSE(h.text("mcForm/mcErrorMsg/tfMsg").empty());
  EXPECT_FALSE(h.shown("mcErrorMsg"));
  EXPECT_FALSE(h.shown("mcMap"));
  EXPECT_EQ(h.menu().mParentID, 0);
}

// A password changed on another device: whatever the parent is doing here, the first refusal
// of the stored sign-in signs out on this device, so that no further tap counts against the
// account, and the next start asks for the sign-in too.
TEST_F(MenuTest, ASignInChangedElsewhereSignsOutFromAnyScreen) {
  for (const std::string where : {"SelectChild", "CreateChild", "Map"}) {
    // Hides the fixture's service, so each round registers the same address at a service that does
    // not know it yet.
    LoopbackService service;
    MenuHarness h(service);
    MenuHarness::prepareParent(h.driver(), kEmail, kPassword, {"Mia"});
    h.start();
    h.signIn(kEmail, kPassword);
    ASSERT_EQ(h.frame("mcForm"), 15) << where;
    MenuHarness::changePassword(h.driver(), kEmail, kPassword, "changed-elsewhere");
    if (where == "SelectChild") {
      h.click("mcForm/pbStart_0");
    } else if (where == "CreateChild") {
      h.click("mcForm/pbForm_CreateChild");
      ASSERT_TRUE(h.settleIn("Idle"));
      h.fill("mcForm/tfInput_child_full_name", "Leo");
      h.click("mcForm/pbSubmit");
    } else {
      // For the map the old password is set back first, so that the tap on the child succeeds, and
      // is changed again once the map is shown.
      MenuHarness::changePassword(h.driver(), kEmail, "changed-elsewhere", kPassword);
      h.click("mcForm/pbStart_0");
      ASSERT_TRUE(h.settleIn("Idle"));
      ASSERT_TRUE(h.shown("mcMap"));
      MenuHarness::changePassword(h.driver(), kEmail, kPassword, "changed-elsewhere");
      // The start's sync behind the map hears the refusal.
      h.restart(service.endpoint());
    }
    ASSERT_TRUE(h.settleIn("Idle")) << where;
    EXPECT_TRUE(h.shown("mcForm")) << where;
    EXPECT_EQ(h.frame("mcForm"), 1) << where;
    EXPECT_TRUE(h.shown("mcForm/mcErrorMsg")) << where;
    EXPECT_FALSE(h.text("mcForm/mcErrorMsg/tfMsg").empty()) << where;
    EXPECT_EQ(h.menu().mParentID, 0) << where;
    // The refused sign-in must also be gone from the store; otherwise this start would use it
    // again and be refused once more.
    h.restart(service.endpoint());
    EXPECT_TRUE(h.shown("mcForm")) << where;
    EXPECT_EQ(h.frame("mcForm"), 1) << where;
  }
}

// The version check answers after the child has opened an activity: the activity's own timers
// and players go on, the menu stays under it, and the offer waits for the menu.
TEST(MenuLateAnswerTest, AVersionAnswerDuringPlayWaitsForTheMenu) {
  // Made here and not by a fixture, because the service has to report a newer version from its
  // start.
  LoopbackService service({"--app-version", "1.10.0"});
  MenuHarness h(service);
  onTheMap(h);
  openUnit(h, 1);
  h.click("mcPopup_Activity/pbActivity_LVL01_U01A01");
  ASSERT_TRUE(h.until([&] { return h.activity() != nullptr; }));
  // Kept to compare later: the same pointer shows that the activity was neither ended nor loaded
  // again.
  FakeActivity* activity = h.activity();
  // Stands for an object of the activity with a timer of its own. It adds 1 for a signal named
  // "Tick" and 0 for another one.
  struct Ticks : cObject {
    int heard = 0;
    bool fOnSignal(cObject*, const std::string& vSignal, const Value&) override {
      heard += vSignal == "Tick";
      return false;
    }
  } ticks;
  cSys::fStartTimer(&ticks, "Tick", 100, 0);
  // Asks for the version again by hand while the activity runs, which puts the answer in the
  // middle of the play.
  h.menu().mConnect->fGetVersion(&h.menu(), "Get_Version");
  // Three ticks need a timer that goes on; had the menu ended timers that are not its own, the
  // count would stop and the wait run out.
  ASSERT_TRUE(h.until([&] { return ticks.heard >= 3; })) << "the activity's timer was ended";
  EXPECT_FALSE(h.menu().pVisible());
  EXPECT_FALSE(h.shown("mcPopup"));
  EXPECT_EQ(h.activity(), activity);
  // The listener lives on the stack of this test, so its timer is ended before it goes out of
  // scope.
  cSys::fEndTimer(&ticks);
  // Leaving brings the menu back, and now the offer that was held back appears over the unit's
  // pop-up.
  h.activity()->fLeave();
  ASSERT_TRUE(h.settleIn("Idle"));
  EXPECT_TRUE(h.shown("mcPopup_Activity"));
  EXPECT_TRUE(h.shown("mcPopup"));
  EXPECT_EQ(h.frame("mcPopup"), 2);
}

// A state change of the menu under a running activity leaves the activity's timers alone.
TEST_F(MenuTest, AMenuStateChangeEndsOnlyTheMenusOwnTimers) {
  MenuHarness h(service);
  onTheMap(h);
  openUnit(h, 1);
  h.click("mcPopup_Activity/pbActivity_LVL01_U01A01");
  ASSERT_TRUE(h.until([&] { return h.activity() != nullptr; }));
  struct Ticks : cObject {
    int heard = 0;
    bool fOnSignal(cObject*, const std::string& vSignal, const Value&) override {
      heard += vSignal == "Tick";
      return false;
    }
  } ticks;
  cSys::fStartTimer(&ticks, "Tick", 100, 0);
  // A timer that belongs to the menu runs beside the other one, so the state change below has
  // something of its own to end.
  cSys::fStartTimer(&h.menu(), "MenuTick", 100, 0);
  h.menu().pState("Idle");
  ASSERT_TRUE(h.until([&] { return ticks.heard >= 3; })) << "the activity's timer was ended";
  cSys::fEndTimer(&ticks);
}

// Two quick taps on two children: the first pick is the one that plays, and no answer is read as
// another call's.
TEST_F(MenuTest, TwoQuickTapsOnChildrenPlayTheFirstPick) {
  MenuHarness h(service);
  MenuHarness::prepareParent(h.driver(), kEmail, kPassword, std::vector<std::string>{"Mia", "Leo"});
  h.start();
  h.signIn(kEmail, kPassword);
  // Read before the taps, so the expected child comes from the list and not from what the menu
  // chose.
  const auto first = static_cast<std::int32_t>(h.menu().mChildList.asArray()[0]["id"].asNumber());
  h.click("mcForm/pbStart_0");
  // Comes before the answer to the first tap has been waited for. It must neither replace the pick
  // nor start a second call whose answer is taken for the first one's.
  h.click("mcForm/pbStart_1");
  ASSERT_TRUE(h.settleIn("Idle"));
  EXPECT_TRUE(h.shown("mcMap"));
  EXPECT_FALSE(h.shown("mcForm"));
  EXPECT_EQ(h.menu().mChildID, first);
  EXPECT_EQ(Runtime::get().message(), "");
}

// The device clock runs an hour behind, then is set back a little more: each repeat still counts
// as the newer result.
TEST_F(MenuTest, ARepeatOnADeviceClockBehindReplacesTheResult) {
  MenuHarness h(service);
  onTheMap(h);
  // Plays the first activity to vStars; answers the stars the service then holds for it.
  auto play = [&](int vStars) {
    openUnit(h, 1);
    h.click("mcPopup_Activity/pbActivity_LVL01_U01A01");
    playTo(h, "LVL01_U01A01", vStars, false);
    EXPECT_TRUE(h.settleIn("Idle"));
    // The map here is a temporary, so the stars are returned as a copy. If the service had no
    // entry, the lookup would give 0.
    return starsOf(MenuHarness::serviceRecords(h.driver(), kEmail, kPassword, h.menu().mChildID)
                       .first)["LVL01_U01A01"];
  };
  ASSERT_EQ(play(3), 3);
  // The present time in milliseconds less 3600e3, which is one hour.
  const double behind =
      std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch())
          .count() -
      3600e3;
  // The new client reads the sign-in from the store, so nobody has to sign in again. The one
  // before is destroyed with the assignment.
  h.menu().mConnect = std::make_unique<ClockedConnect>(service.endpoint(), behind);
  // A call that checks the time teaches the client the service's, as the start's sync does.
  h.menu().mConnect->fAccountSync(&h.menu(), "AccountSynced");
  ASSERT_TRUE(h.settleIn("Idle"));
  // One star replaces three: the newer result counts, not the better one. With the device's time
  // taken as it is, the stamp would lie an hour before the first play and lose.
  EXPECT_EQ(play(1), 1);
  EXPECT_EQ(h.frame("mcMap/mcStar_1_1"), 1 + 1);
  // Set back 30 s more, within what the service takes without a time sync: the next repeat's
  // stamp would fall before the last one's.
  static_cast<ClockedConnect&>(*h.menu().mConnect).setClock(behind - 30e3);
  // The clock now stands 30 s earlier than at the last play, yet the result has to be taken as the
  // later one, so the stamp cannot be the clock's time alone.
  EXPECT_EQ(play(2), 2);
}

// A course of three units, and a service that holds progress from a longer one.
TEST_F(MenuTest, ProgressStopsAfterTheLastUnitTheScanFound) {
  MenuScene scene;
  scene.units = 3;
  MenuHarness h(service, {}, scene);
  onTheMap(h);
  // The reached unit 4 is one past the last of three, which is how a finished course is kept.
  showMap(h, unitsDone(1, 3), 4);
  openUnit(h, 3);
  // Each repeat finds the unit complete again. If that moved the child on each time, three rounds
  // would bring the unit from 4 to 7.
  for (int round = 0; round < 3; ++round) {
    h.click("mcPopup_Activity/pbActivity_" + MenuScene::activityId(3, 1));
    playTo(h, MenuScene::activityId(3, 1), 2, false);
    ASSERT_TRUE(h.settleIn("Idle"));
  }
  EXPECT_EQ(h.menu().mGameAccessData["access_unit"].asNumber(), 4);
  auto [results, access] =
      MenuHarness::serviceRecords(h.driver(), kEmail, kPassword, h.menu().mChildID);
  EXPECT_EQ(access["access_unit"].asNumber(), 4);
}

}  // namespace

namespace {

// The CRC-32 of ZIP, bit by bit with the reflected polynomial: it starts with all bits set and is
// inverted at the end. The text "123456789" gives CBF43926 and an empty one 0.
std::uint32_t crc32(const std::string& vData) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : vData) {
    c ^= b;
    // 0u - (c & 1u) is all ones when the lowest bit is set and 0 otherwise, so the polynomial is
    // applied exactly when a 1 is shifted out.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

// A ZIP archive of stored entries with its central directory, as the store ships the file.
void writeZip(const std::string& vPath,
              const std::vector<std::pair<std::string, std::string>>& vEntries) {
  std::filesystem::create_directories(std::filesystem::path(vPath).parent_path());
  std::ofstream f(vPath, std::ios::binary);
  // Writes the bytes as they lie in memory, so the host has to be little-endian, as the ZIP format
  // is.
  auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  std::vector<std::uint32_t> offsets;
  for (const auto& [name, data] : vEntries) {
    // Noted before the header is written, because the central directory has to point to the
    // header's first byte.
    offsets.push_back(static_cast<std::uint32_t>(f.tellp()));
    // The local header: signature, version 1.0 needed, no flags, method 0 for stored, time and
    // date as one empty field, then the checksum. Stored data is not packed, so both sizes that
    // follow are the same.
    u32(0x04034B50), u16(10), u16(0), u16(0), u32(0), u32(crc32(data));
    u32(static_cast<std::uint32_t>(data.size())), u32(static_cast<std::uint32_t>(data.size()));
    u16(static_cast<std::uint16_t>(name.size())), u16(0);
    // The name and then the data follow the 30 bytes of the header directly, since the length of
    // the extra field is 0.
    f << name << data;
  }
  auto start = static_cast<std::uint32_t>(f.tellp());
  for (std::size_t i = 0; i < vEntries.size(); ++i) {
    const auto& [name, data] = vEntries[i];
    // Repeats the fields of the local header with the version that made the entry in front. Extra
    // field, comment, disk and attributes are 0, and the offset of the local header closes the
    // fixed 46 bytes before the name.
    u32(0x02014B50), u16(20), u16(10), u16(0), u16(0), u32(0), u32(crc32(data));
    u32(static_cast<std::uint32_t>(data.size())), u32(static_cast<std::uint32_t>(data.size()));
    u16(static_cast<std::uint16_t>(name.size())), u16(0), u16(0), u16(0), u16(0), u32(0);
    u32(offsets[i]);
    f << name;
  }
  // The length of the central directory alone, measured from where it started. Readers find it
  // through this and the start, both kept in the end record.
  auto size = static_cast<std::uint32_t>(f.tellp()) - start;
  // The end record: disk numbers 0, the number of entries on this disk and in all, the directory's
  // size and place, and no comment.
  u32(0x06054B50), u16(0), u16(0), u16(static_cast<std::uint16_t>(vEntries.size()));
  u16(static_cast<std::uint16_t>(vEntries.size())), u32(size), u32(start), u16(0);
}

TEST_F(MenuTest, OnAndroidUnpacksTheExpansionFileAndPlaysFromIt) {
  MenuHarness h(service, {{"platform", "AND"}});
  // The expansion file is looked for below the home folder of the runtime, so the archive has to
  // be laid there before h.start().
  const std::string home = Runtime::get().settings().get("home");
  const std::string obb = home +
                          "/Android/obb/air.com.Ovanlearning.kivoriamobile/"
                          "main.1004000.air.com.Ovanlearning.kivoriamobile.obb";
  writeZip(
      obb,
      {{"LVL01_U01A01.ovm",
        R"({"version":1,"class":"FakeActivity","root":"Main","symbols":{"Main":{"type":"clip"}}})"}});
  h.start();
  // The archive is gone once its content has been unpacked, so the data does not lie on the device
  // twice.
  EXPECT_FALSE(std::filesystem::exists(obb));
  const std::string unpacked =
      h.driver().storage() + "/com.Ovanlearning.kivoriamobile/LVL01_U01A01.ovm";
  EXPECT_TRUE(std::filesystem::exists(unpacked));
  // Here the host is asked to stay awake and is given its audio mode and orientation; the start on
  // "WIN" above leaves it alone.
  EXPECT_TRUE(Runtime::get().host().keepAwake);
  EXPECT_EQ(Runtime::get().host().audioMode, "ambient");
  EXPECT_EQ(Runtime::get().host().orientation, "portrait");
  // Goes straight to loading, without an account or the map, because only the place the module is
  // read from matters here.
  h.menu().mActivityID = "LVL01_U01A01";
  h.menu().pState("LoadActivity");
  ASSERT_TRUE(h.until([&] { return h.activity() != nullptr; }));
  // Both paths are brought to one form first, so a link or a dot in one of them does not make the
  // same file look different.
  EXPECT_EQ(std::filesystem::weakly_canonical(h.activity()->pUrl()),
            std::filesystem::weakly_canonical(unpacked));
}

}  // namespace
