// The memory game on its fixture: the clock, cards turned about their vertical axis, pairs found
// and missed, each judged pair charged a second, and the end when time runs out, also while a
// card is turning.
#include <gtest/gtest.h>

#include "Error.h"
#include "MovingScene.h"
#include "Scene.h"
#include "cMemory.h"

namespace {

class Memory : public MovingScene {
 protected:
  Memory() : MovingScene("memory.ovm") { part("Memory", "PartMemory"); }
  cMemory* game() { return as<cMemory>(); }
  const std::string p = "mcPart_0_Memory";
  std::string clock() { return d.find(p + "/mcTimer/tfTime")->text(); }
  std::string key(std::size_t i) { return Scene::fSuffix(game()->pMemory().pOptionList()[i]); }
  // The card positions of the pair vKey.
  std::pair<int, int> pairOf(const std::string& vKey) {
    int a = -1, b = -1;
    for (std::size_t i = 0; i < 6; ++i)
      if (key(i) == vKey) (a < 0 ? a : b) = static_cast<int>(i);
    return {a, b};
  }
  // Two card positions that hold no pair.
  std::pair<int, int> mismatch() {
    for (int j = 1; j < 6; ++j)
      if (key(0) != key(static_cast<std::size_t>(j))) return {0, j};
    return {-1, -1};
  }
  void open(int vCard) {
    ASSERT_TRUE(reach("Idle"));
    click(p + "/hsOption_" + std::to_string(vCard));
    // Two turns of 100 ms.
    d.advance(2 * MemoryPlayer::TurnMs + 1);
  }
  void find(const std::string& vKey) {
    auto [a, b] = pairOf(vKey);
    open(a);
    open(b);
  }
};

TEST_F(Memory, FindsEveryPairAgainstTheClock) {
  start();
  ASSERT_TRUE(reach("Idle"));
  EXPECT_EQ(clock(), "3:00");
  d.advance(1000);
  EXPECT_EQ(clock(), "2:59");
  // Every face lies on its back's card position, hidden.
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(at(p + "/hsOption_" + std::to_string(i)).x,
              game()->pMemory().pOptionList()[i].element()->x());
    EXPECT_FALSE(game()->pMemory().pOptionList()[i].element()->visible());
  }
  find("cat");
  EXPECT_EQ(activity()->pState(), "Correct");
  ASSERT_TRUE(reach("Idle"));
  // The pair stays open and its backs take no click; a second is charged for the pair.
  auto [a, b] = pairOf("cat");
  EXPECT_FALSE(enabled(p + "/hsOption_" + std::to_string(a)));
  EXPECT_FALSE(shown(p + "/hsOption_" + std::to_string(b)));
  EXPECT_EQ(game()->pMemory().pTimeLeft(), 178);
  find("dog");
  ASSERT_TRUE(reach("Idle"));
  const int left = game()->pMemory().pTimeLeft();
  find("sun");
  // The last pair goes straight to the result, with no second charged.
  ASSERT_TRUE(reach("Result"));
  EXPECT_EQ(game()->pMemory().pTimeLeft(), left);
  d.advance(2000);
  ASSERT_TRUE(activity()->pResult());
  EXPECT_EQ(activity()->pResult()->vStars, 3);
}

TEST_F(Memory, ACardTurnsAboutItsVerticalAxis) {
  start();
  ASSERT_TRUE(reach("Idle"));
  click(p + "/hsOption_0");
  d.advance(50);
  const double half = d.find(p + "/hsOption_0")->rotationY();
  EXPECT_GT(half, 0);
  EXPECT_LT(half, 90);
  d.advance(100);
  EXPECT_FALSE(shown(p + "/hsOption_0"));
  EXPECT_TRUE(game()->pMemory().pOptionList()[0].element()->visible());
  EXPECT_LT(game()->pMemory().pOptionList()[0].element()->rotationY(), 0);
  d.advance(60);
  EXPECT_EQ(game()->pMemory().pOptionList()[0].element()->rotationY(), 0);
}

TEST_F(Memory, AWrongPairTurnsBackAndCanBeOpenedAgain) {
  start();
  ASSERT_TRUE(reach("Idle"));
  auto [a, b] = mismatch();
  open(a);
  open(b);
  EXPECT_EQ(activity()->pState(), "Wrong");
  ASSERT_TRUE(reach("Idle"));
  for (int card : {a, b}) {
    EXPECT_TRUE(shown(p + "/hsOption_" + std::to_string(card)));
    EXPECT_TRUE(enabled(p + "/hsOption_" + std::to_string(card)));
    EXPECT_FALSE(
        game()->pMemory().pOptionList()[static_cast<std::size_t>(card)].element()->visible());
  }
  EXPECT_EQ(activity()->pPartList()[0].vScore, 0);
  open(a);
  EXPECT_EQ(activity()->pState(), "Idle");
  EXPECT_TRUE(game()->pMemory().pOptionList()[static_cast<std::size_t>(a)].element()->visible());
}

TEST_F(Memory, TimesUpCountsThePairsFound) {
  start();
  find("cat");
  find("dog");
  ASSERT_TRUE(reach("TimesUp", 200000));
  EXPECT_EQ(clock(), "0:00");
  EXPECT_TRUE(shown("mcMessages"));
  ASSERT_TRUE(reach("Result"));
  d.advance(2000);
  EXPECT_NEAR(activity()->pPartList()[0].vScore.value_or(0), 66.67, 0.01);
  ASSERT_TRUE(activity()->pResult());
  EXPECT_EQ(activity()->pResult()->vStars, 2);
}

TEST_F(Memory, TheClockRunningOutWhileACardTurnsEndsTheGame) {
  start();
  ASSERT_TRUE(reach("Idle"));
  // The last tick falls between the click and the end of the card's turn.
  d.advance(180000 - 60);
  ASSERT_EQ(clock(), "0:01");
  click(p + "/hsOption_0");
  d.advance(100);
  EXPECT_EQ(activity()->pState(), "TimesUp");
  d.advance(150);
  EXPECT_EQ(activity()->pState(), "TimesUp");
  ASSERT_TRUE(reach("Result"));
}

TEST_F(Memory, StartingAgainWithACardOpenLaysOutEveryCardAfresh) {
  startUnderMenu();
  ASSERT_TRUE(reach("Idle"));
  // While a card turns no input arrives; once it lies open the menu can be reached.
  click(p + "/hsOption_0");
  d.advance(50);
  click("cbMenu");
  EXPECT_FALSE(shown("pbRepeat"));
  d.advance(200);
  click("cbMenu");
  click("pbRepeat");
  ASSERT_TRUE(reach("Idle"));
  d.advance(500);
  EXPECT_EQ(activity()->pState(), "Idle");
  for (std::size_t i = 0; i < 6; ++i) {
    const std::string back = p + "/hsOption_" + std::to_string(i);
    EXPECT_TRUE(shown(back)) << i;
    EXPECT_TRUE(enabled(back)) << i;
    EXPECT_EQ(d.find(back)->rotationY(), 0) << i;
    EXPECT_FALSE(game()->pMemory().pOptionList()[i].element()->visible()) << i;
  }
  EXPECT_EQ(clock(), "3:00");
}

TEST_F(Memory, AMissingCardBackIsFaultyArtwork) {
  auto& children = module["symbols"]["PartMemory"]["children"].array();
  children.erase(children.begin());
  EXPECT_THROW(start(), Error);
}

}  // namespace
