// The catch game on its fixture: options falling or flying through the drop area on the 50 ms
// tick, caught by a click where they are, two tries per question, the answers kept or not, and
// start positions that the child sees before an option comes round again.
#include <gtest/gtest.h>

#include "Error.h"
#include "MovingScene.h"
#include "Scene.h"
#include "cHintCatch.h"

namespace {

class Catching : public MovingScene {
 protected:
  Catching() : MovingScene("catch.ovm") {}
  cHintCatch* game() { return as<cHintCatch>(); }
  std::string partPath() { return "mcPart_" + std::to_string(parts - 1) + "_" + type; }
  std::string option(const std::string& k) { return partPath() + "/pbOption_" + k; }
  void use(const std::string& vType, const std::string& vSymbol) {
    type = vType;
    part(vType, vSymbol);
  }
  // Waits until the prompt has ended and the options move.
  ::testing::AssertionResult moving() {
    for (int t = 0; t < 20000; ++t, d.advance(1))
      if (activity()->pState() == "PlayQuestion" && shown(option("sun")))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the options never moved";
  }
  // Waits until option k is well inside the stage, then clicks it where it is.
  void catchOption(const std::string& k) {
    for (int t = 0; t < 60000; t += 10, d.advance(10)) {
      const Point p = d.centerOf(d.find(option(k)));
      if (p.y > 120 && p.y < 640 && p.x > 40 && p.x < 980) break;
    }
    click(option(k));
  }
  std::string question() { return activity()->fQuestion(); }
  std::string wrongFor(const std::string& q) { return q == "cat" ? "dog" : "cat"; }

  std::string type;
};

TEST_F(Catching, CatchesTheNamedPictureWhereItFalls) {
  use("Catch", "PartCatch");
  start();
  ASSERT_TRUE(moving());
  // Every option starts above the area at a random x inside it, and falls by its own speed.
  std::vector<Point> before;
  for (const auto& o : game()->pCatch().pOptionList()) {
    const Point p = at(option(o.vSuffix));
    EXPECT_GE(p.x, 200);
    EXPECT_LT(p.x, 800);
    EXPECT_GE(o.vSpeed, 2);
    EXPECT_LE(o.vSpeed, 11);
    before.push_back(p);
  }
  d.advance(CatchPlayer::TickMs);
  for (std::size_t i = 0; i < before.size(); ++i) {
    const auto& o = game()->pCatch().pOptionList()[i];
    EXPECT_EQ(at(option(o.vSuffix)).y, before[i].y + o.vSpeed);
  }
  for (int n = 0; n < 2; ++n) {
    ASSERT_TRUE(moving());
    const std::string q = question();
    catchOption(q);
    EXPECT_EQ(activity()->pState(), "Correct");
    EXPECT_FALSE(shown(option(q)));
    EXPECT_TRUE(shown(partPath() + "/mcAnswer_" + q));
    ASSERT_TRUE(reach("ShowAnswer"));
  }
  ASSERT_TRUE(reach("Result"));
  d.advance(2000);
  ASSERT_TRUE(activity()->pResult());
  EXPECT_EQ(activity()->pResult()->vStars, 3);
}

TEST_F(Catching, AnOptionPastTheBottomComesBackFromAbove) {
  use("Catch", "PartCatch");
  start();
  ASSERT_TRUE(moving());
  const auto& first = game()->pCatch().pOptionList()[0];
  const std::string path = option(first.vSuffix);
  // The area ends at y 100 + 500; the option falls at most 11 pixels a tick.
  double last = at(path).y;
  for (int t = 0; t < 20000; t += 50) {
    d.advance(50);
    const double y = at(path).y;
    if (y < last) {
      EXPECT_EQ(y, -100);
      EXPECT_GE(last + 11, 600);
      return;
    }
    last = y;
  }
  FAIL() << "the option never came back";
}

TEST_F(Catching, AWrongFirstTryAsksAgainAndAWrongSecondShowsTheAnswer) {
  use("Catch", "PartCatch");
  start();
  ASSERT_TRUE(moving());
  const std::string q = question(), wrong = wrongFor(q);
  catchOption(wrong);
  EXPECT_EQ(activity()->pState(), "TryAgain");
  EXPECT_TRUE(shown(option(wrong)));
  EXPECT_FALSE(shown(option(q)));
  EXPECT_FALSE(shown(option("sun")));
  EXPECT_TRUE(shown(partPath() + "/mcTryAgain_" + wrong));
  // The prompt again, and the options from new positions once it has ended.
  ASSERT_TRUE(reach("PlayQuestion"));
  EXPECT_FALSE(shown(option(wrong)));
  ASSERT_TRUE(moving());
  EXPECT_EQ(question(), q);
  catchOption("sun");
  EXPECT_EQ(activity()->pState(), "Wrong");
  ASSERT_TRUE(reach("ShowAnswer"));
  for (const char* k : {"cat", "dog", "sun"}) EXPECT_FALSE(shown(option(k))) << k;
  EXPECT_TRUE(shown(partPath() + "/mcAnswer_" + q));
  EXPECT_EQ(activity()->pPartList()[0].vScore, 0);
}

TEST_F(Catching, Catch2KeepsTheAnswersDone) {
  use("Catch2", "PartCatch");
  start();
  ASSERT_TRUE(moving());
  const std::string first = question();
  catchOption(first);
  ASSERT_TRUE(reach("PlayQuestion"));
  EXPECT_TRUE(shown(partPath() + "/mcAnswer_" + first));
}

TEST_F(Catching, CatchHidesTheAnswersDone) {
  use("Catch", "PartCatch");
  start();
  ASSERT_TRUE(moving());
  const std::string first = question();
  catchOption(first);
  ASSERT_TRUE(reach("PlayQuestion"));
  EXPECT_FALSE(shown(partPath() + "/mcAnswer_" + first));
}

TEST_F(Catching, ThePromptRepeatsWhileTheOptionsMoveOn) {
  use("Catch", "PartCatch");
  for (const char* voice : {"Catch_0_Question_cat.mp3", "Catch_0_Question_dog.mp3"})
    module["symbols"][voice] = Json::parse(R"({"type":"sound","file":"feedback.wav"})");
  start();
  ASSERT_TRUE(moving());
  const std::string path = option(game()->pCatch().pOptionList()[0].vSuffix);
  d.runtime().recordSignals(true);
  d.advance(30000 + 20);
  EXPECT_EQ(count("Repeat_Question"), 1);
  // The prompt is heard again with its voice.
  EXPECT_EQ(d.runtime().playingSounds(),
            std::vector<std::string>{"Catch_0_Question_" + question() + ".mp3"});
  d.advance(180);
  EXPECT_EQ(activity()->pState(), "PlayQuestion");
  const double y = at(path).y;
  d.advance(CatchPlayer::TickMs);
  EXPECT_NE(at(path).y, y);
}

TEST_F(Catching, FreeOptionsStartClearOfTheAreaAndAreSeenBeforeTheyComeRound) {
  use("CatchFree", "PartCatchFree");
  // Enough options that some start beyond an edge of the area's surroundings.
  for (int i = 0; i < 12; ++i)
    module["symbols"]["PartCatchFree"]["children"].array().push_back(
        Json::parse(R"({"name":"pbOption_extra)" + std::to_string(i) + R"(","symbol":"Btn"})"));
  start();
  ASSERT_TRUE(moving());
  const Rect area = d.find(partPath() + "/mcDropArea")->boundsIn(d.find(partPath()).get());
  std::vector<Point> start;
  for (const auto& o : game()->pCatch().pOptionList()) {
    const Rect box = d.find(option(o.vSuffix))->boundsIn(d.find(partPath()).get());
    const bool clear = box.x + box.width <= area.x || box.x >= area.x + area.width ||
                       box.y + box.height <= area.y || box.y >= area.y + area.height;
    EXPECT_TRUE(clear) << o.vSuffix;
    start.push_back(at(option(o.vSuffix)));
  }
  // Each tick moves each option by its own speeds: none is thrown back to a new start although
  // it starts beyond an edge, since it heads inwards.
  for (int tick = 1; tick <= 8; ++tick) {
    d.advance(CatchPlayer::TickMs);
    for (std::size_t i = 0; i < start.size(); ++i) {
      const auto& o = game()->pCatch().pOptionList()[i];
      EXPECT_EQ(at(option(o.vSuffix)).x, start[i].x + tick * o.vSpeedX) << o.vSuffix;
      EXPECT_EQ(at(option(o.vSuffix)).y, start[i].y + tick * o.vSpeedY) << o.vSuffix;
    }
  }
}

TEST_F(Catching, AnOptionTooLargeForTheRoomRoundTheAreaStillStarts) {
  use("CatchFree", "PartCatchFree");
  module["symbols"]["Huge"] = Json::parse(
      R"({"type":"clip","children":[{"type":"shape","path":"M0 0 H1400 V1400 H0 Z",
          "fill":"#884400"}]})");
  // With the area at y 160 no start in the drawn range lies clear of it.
  for (auto& child : module["symbols"]["PartCatchFree"]["children"].array()) {
    if (child["name"].asString() == "pbOption_sun") child["symbol"] = "Huge";
    if (child["name"].asString() == "mcDropArea") child["y"] = 160;
  }
  start();
  ASSERT_TRUE(moving());
  const Rect area = d.find(partPath() + "/mcDropArea")->boundsIn(d.find(partPath()).get());
  const Rect box = d.find(option("sun"))->boundsIn(d.find(partPath()).get());
  EXPECT_LE(box.x + box.width, area.x);
}

TEST_F(Catching, APartWithoutItsDropAreaIsFaultyArtwork) {
  use("Catch", "PartCatch");
  auto& children = module["symbols"]["PartCatch"]["children"].array();
  children.erase(children.begin());
  EXPECT_THROW(
      {
        start();
        moving();
      },
      Error);
}

}  // namespace
