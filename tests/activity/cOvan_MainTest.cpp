// The activity engine under a minimal unscored activity class: the part records, animation
// parts with pause, resume and skip, the hand-over to the module named after its folder, the
// unscored result, and the star band and time stamp.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <fstream>
#include <sstream>

#include "Json.h"
#include "Runtime.h"
#include "TestDriver.h"
#include "cButton.h"
#include "cControls.h"
#include "cOvan_Main.h"

namespace {

// The least an activity class adds to the engine: its Start, and an unscored Result.
class cProbeActivity : public cOvan_Main {
 public:
  static inline const std::string ClassName = "cProbeActivity";
  using cOvan_Main::cOvan_Main;
  static cObject* fCreate(const ElementPtr& e) { return cOvan_Main::fCreate(e); }

  using cOvan_Main::pState;
  // Start and Result are handled here and all other states go to the engine, with the prologue run
  // first in each case. Result is entered with an empty first argument and false, which gives the
  // unscored result the tests expect. The using line above keeps the getter visible, since a
  // setter of the same name would otherwise hide it.
  void pState(const std::string& v) override {
    fStatePrologue(v);
    if (v == State_Start)
      fStartEntry(ClassName);
    else if (v == State_Result)
      fResultEntry({}, false);
    else
      cOvan_Main::pState(v);
  }
};

class Engine : public ::testing::Test {
 protected:
  // Registers the controls and both module classes before any module is loaded, then parses the
  // fixture without starting it, so that a test can still add parts.
  Engine() {
    cControls::fRegister();
    cSys::fAddDefinition<cModule>();
    cSys::fAddDefinition<cProbeActivity>();
    std::ifstream in(std::string(OVAN_TEST_DATA) + "/fixtures/engine.ovm");
    std::stringstream text;
    text << in.rdbuf();
    module = Json::parse(text.str());
  }
  void part(const std::string& vType, const std::string& vSymbol = "PartEmpty") {
    Json child;
    // The number follows the order of the calls: a first call with "Video" gives mcPart_0_Video, a
    // second with "Check" gives mcPart_1_Check. Parts have to be added before start(), which
    // writes the module out as it stands.
    child["name"] = "mcPart_" + std::to_string(parts++) + "_" + vType;
    child["symbol"] = vSymbol;
    module["symbols"]["Main"]["children"].array().push_back(child);
  }
  // Writes the module into the folder U01A02 and starts it from there. With the default name, file
  // and folder agree; another name makes the module hand over to the file named after the folder.
  // The result is null if the top module is not a cProbeActivity.
  cProbeActivity* start(const std::string& vFile = "U01A02") {
    d.writeModule("U01A02/" + vFile, module.dump());
    d.runtime().startModule("", "U01A02/" + vFile, cBase::StartAs_Goto, nullptr, "");
    d.settle();
    return activity();
  }
  cProbeActivity* activity() { return dynamic_cast<cProbeActivity*>(d.runtime().topModule()); }
  // An element counts as shown only if it and all its ancestors are visible, so the walk goes up
  // to the root.
  bool shown(const std::string& vPath) {
    for (Element* e = d.find(vPath).get(); e; e = e->parent())
      if (!e->visible()) return false;
    return true;
  }

  TestDriver d;
  Json module;
  int parts = 0;
};

TEST_F(Engine, PartRecordsCarryTheFieldsOfTheirTypeInIndexOrder) {
  struct Row {
    const char* type;
    bool score, total, sub, turn, progress, segments;
  };
  // The type has to be matched as a whole: CheckNoLimit has no score although it begins with
  // Check, and CheckWithSub3 has a turn where CheckWithSub has a sub list.
  const Row rows[] = {
      {"Video", false, false, false, false, false, false},
      {"Check", true, false, false, false, false, false},
      {"Animation", false, false, false, false, false, false},
      {"CheckWithSub", true, true, true, false, false, false},
      {"CheckWithSub3", true, true, false, true, false, false},
      {"CheckWithProgress", true, false, false, false, true, false},
      {"Record", false, false, false, false, false, true},
      {"Learn", false, false, false, false, false, false},
      {"CheckNoLimit", false, false, false, false, false, false},
      {"Memory", true, false, false, false, false, false},
      {"Drag5", true, false, false, false, false, false},
  };
  // Eleven rows give the indices 0 to 10, so a two-digit part number is covered as well.
  for (const auto& r : rows) part(r.type);
  cProbeActivity* act = start();
  const auto& list = act->pPartList();
  ASSERT_EQ(list.size(), std::size(rows));
  for (std::size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(rows[i].type);
    // Part 1 is the one whose name begins "mcPart_1_", never mcPart_10_Drag5.
    EXPECT_EQ(list[i].vType, rows[i].type);
    EXPECT_EQ(list[i].vMC.element()->name(),
              "mcPart_" + std::to_string(i) + "_" + std::string(rows[i].type));
    // Score and stars come as a pair: a type has both or neither, and where they exist they begin
    // at 0 and not empty.
    EXPECT_EQ(list[i].vScore.has_value(), rows[i].score);
    EXPECT_EQ(list[i].vStars.has_value(), rows[i].score);
    EXPECT_EQ(list[i].vTotalQuestions.has_value(), rows[i].total);
    EXPECT_EQ(list[i].vSubList.has_value(), rows[i].sub);
    EXPECT_EQ(list[i].vTurn.has_value(), rows[i].turn);
    EXPECT_EQ(list[i].vProgress.has_value(), rows[i].progress);
    EXPECT_EQ(list[i].vSegmentList.has_value(), rows[i].segments);
    if (rows[i].score) {
      EXPECT_EQ(*list[i].vScore, 0);
      EXPECT_EQ(*list[i].vStars, 0);
    }
  }
  // Part 0 is a video, which this build reports instead of playing.
  EXPECT_EQ(act->pState(), "VideoError");
  EXPECT_TRUE(shown("mcPart_0_Video"));
  EXPECT_FALSE(shown("mcPart_1_Check"));
  EXPECT_FALSE(shown("pbQuit"));
}

TEST_F(Engine, AnAnimationPartPausesResumesAndSkipsThenTheUnscoredResultPlays) {
  part("Animation", "PartAnimation");
  part("Animation", "PartAnimation");
  cProbeActivity* act = start();
  const std::string a0 = "mcPart_0_Animation/mcAnimation";
  ASSERT_EQ(act->pState(), "PlayAnimation");
  EXPECT_TRUE(shown(a0));
  EXPECT_TRUE(shown("pbSkip"));
  d.advance(150);
  // At 24 frames a second, 150 ms is about three and a half frames, so the clip has left frame 1.
  // The frame is kept for the comparisons after the pause.
  const int at = d.find(a0)->currentFrame();
  EXPECT_GT(at, 1);

  d.click(a0);
  EXPECT_EQ(act->pState(), "Idle");
  d.advance(500);
  EXPECT_EQ(d.find(a0)->currentFrame(), at) << "paused where it stood";
  d.click(a0);
  EXPECT_EQ(act->pState(), "PlayAnimation");
  // A frame lasts about 41.7 ms, so 60 ms covers one step but not two, and the clip must stand
  // exactly one frame further on.
  d.advance(60);
  EXPECT_EQ(d.find(a0)->currentFrame(), at + 1) << "resumed from the same frame";

  d.click("pbSkip");
  EXPECT_FALSE(shown("mcPart_0_Animation"));
  EXPECT_TRUE(shown("mcPart_1_Animation/mcAnimation"));
  EXPECT_EQ(act->pState(), "PlayAnimation");

  // Eleven frame steps take about 458.3 ms. The 5 ms on top carry the scene past its end, yet
  // leave the result message still playing for the checks below.
  d.advance(11 * 1000.0 / 24 + 5);
  ASSERT_EQ(act->pState(), "Result");
  ASSERT_TRUE(act->pResult());
  EXPECT_EQ(act->pResult()->vHasScore, 0);
  EXPECT_EQ(act->pResult()->vStars, 0);
  EXPECT_EQ(act->pResult()->vPercent, 0);
  EXPECT_FALSE(act->pResult()->vNext);
  EXPECT_EQ(d.find("mcMessages")->currentFrame(), 2) << "at the label Result";
  EXPECT_TRUE(shown("mcMessages/mcMessage"));
  // Input stays locked while the message plays and opens once it has ended, within the next 300
  // ms.
  EXPECT_FALSE(act->pEnabled());
  d.advance(300);
  EXPECT_EQ(act->pState(), "Result");
  EXPECT_TRUE(act->pEnabled());
}

TEST_F(Engine, APausedSceneSkipsAndTheLastSceneLeavesNoSkipOnTheResult) {
  part("Animation", "PartAnimation");
  part("Animation", "PartAnimation");
  cProbeActivity* act = start();
  d.advance(150);
  d.click("mcPart_0_Animation/mcAnimation");
  ASSERT_EQ(act->pState(), "Idle");
  // Skipping must work from the pause too, without the scene being resumed first.
  d.click("pbSkip");
  EXPECT_FALSE(shown("mcPart_0_Animation"));
  EXPECT_TRUE(shown("mcPart_1_Animation/mcAnimation"));
  EXPECT_EQ(act->pState(), "PlayAnimation");
  d.click("pbSkip");
  ASSERT_EQ(act->pState(), "Result");
  EXPECT_FALSE(shown("pbSkip"));
}

TEST_F(Engine, AModuleOnItsOwnHandsOverToTheFileNamedAfterItsFolder) {
  part("Animation", "PartAnimation");
  // The module is stored under the folder's own name, and start("Draft") adds a second copy beside
  // it. The checks below tell the two apart by file name.
  d.writeModule("U01A02/U01A02", module.dump());
  cProbeActivity* act = start("Draft");
  ASSERT_TRUE(act);
  EXPECT_EQ(act->pFileName(), "U01A02.ovm");
  EXPECT_EQ(act->pActID(), "U01A02");
  EXPECT_EQ(act->pState(), "PlayAnimation");
  // One module in all: the draft was replaced, not left running under the new one.
  EXPECT_EQ(d.runtime().moduleCount(), 1u);
}

TEST_F(Engine, StopAllMCStopsEveryClipBelow) {
  part("Animation", "PartAnimation");
  cProbeActivity* act = start();
  auto inner = d.find("mcPart_0_Animation/mcAnimation/mcInner");
  auto anim = d.find("mcPart_0_Animation/mcAnimation");
  // The inner clip and the root are set playing by hand, and the scene between them plays already,
  // so there is a running clip at each of three levels to stop.
  inner->gotoFrame(1, true);
  act->pPeer()->gotoFrame(1, true);
  ASSERT_TRUE(inner->playing());
  cOvan_Main::fStopAllMC(act->pPeer());
  EXPECT_FALSE(inner->playing());
  EXPECT_FALSE(anim->playing());
  EXPECT_FALSE(act->pPeer()->playing());
}

TEST(StarBand, BandsOfThirtySixtyAndNinety) {
  // Each limit belongs to the band above it: 29.99 earns no star and 30 earns one. One right
  // answer in three, 33.33, gives one star, and two in three, 66.67, give two.
  const std::pair<double, int> cases[] = {{0, 0},     {29.99, 0}, {30, 1},        {100.0 / 3, 1},
                                          {59.99, 1}, {60, 2},    {200.0 / 3, 2}, {89.99, 2},
                                          {90, 3},    {100, 3}};
  for (const auto& [score, stars] : cases) EXPECT_EQ(cOvan_Main::fStarBand(score), stars) << score;
}

TEST(StarBand, AScoreThatIsNoNumberEarnsNoStars) {
  // Every ordering comparison with NaN is false, so a score like this has to end in the lowest
  // band and not slip through to a higher one.
  EXPECT_EQ(cOvan_Main::fStarBand(std::nan("")), 0);
  EXPECT_EQ(cOvan_Main::fStarBand(0.0 / 0.0), 0);
}

TEST(TimeStamp, UtcWithTwoDigitFields) {
  auto at = [](int y, int mo, int d, int h, int mi, int s) {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so October 2024 is stored as 124 and 9.
    t.tm_year = y - 1900, t.tm_mon = mo - 1, t.tm_mday = d;
    t.tm_hour = h, t.tm_min = mi, t.tm_sec = s;
    // timegm reads the fields as UTC, where mktime would use the local zone, so the expected texts
    // hold on any machine.
    return timegm(&t);
  };
  EXPECT_EQ(cOvan_Main::fFormatTimeStamp(at(2024, 10, 9, 14, 5, 9)), "2024-10-09 14:05:09");
  // Month, day, hour, minute and second are all below ten here, so each must get its leading zero.
  EXPECT_EQ(cOvan_Main::fFormatTimeStamp(at(2024, 3, 5, 9, 7, 3)), "2024-03-05 09:07:03");
  EXPECT_EQ(cOvan_Main::fFormatTimeStamp(at(2025, 1, 1, 0, 0, 0)), "2025-01-01 00:00:00");
}

}  // namespace
