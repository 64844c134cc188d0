// The match game played by dragging through its module on the virtual clock: the pick-up from
// the hot spot's press, drops on the right target, a wrong one and between targets, the two
// tries, the answer shown, the one-target types with their labelled frames, and the stars.
#include <gtest/gtest.h>

#include "DragScene.h"

namespace {

using Match = DragScene;
const std::string P0 = "mcPart_0_Drag";

std::string other(const std::string& vKey) {
  return vKey == "cat" ? "dog" : "cat";
}

TEST_F(Match, ThePressOnAHotSpotPicksTheItemUpUnderThePointerInsideItsPart) {
  part("Drag", "PartDrag");
  noMessageIntro();
  start();
  ASSERT_TRUE(reach("Idle"));
  const Point at = centre(P0 + "/hsOption_cat");
  d.moveTo(at);
  d.press(at);
  // The part stands off the stage's origin: the image's origin is where the pointer is.
  EXPECT_TRUE(shown(P0 + "/mcDrag_cat"));
  EXPECT_FALSE(shown(P0 + "/hsOption_cat"));
  EXPECT_EQ(origin(P0 + "/mcDrag_cat").x, at.x);
  EXPECT_EQ(origin(P0 + "/mcDrag_cat").y, at.y);
  EXPECT_EQ(cSys::pDrag(), cSys::fGetObject(d.find(P0 + "/mcDrag_cat").get()));
  d.moveTo({at.x + 37, at.y - 120});
  EXPECT_EQ(origin(P0 + "/mcDrag_cat").x, at.x + 37);
  EXPECT_EQ(origin(P0 + "/mcDrag_cat").y, at.y - 120);
  d.release({at.x + 37, at.y - 120});
  EXPECT_EQ(cSys::pDrag(), nullptr);
}

// A drop on the asked target, on the other one, and in the gap between them.
struct DropCase {
  const char* name;
  bool rightItem;
  const char* where;  // "asked", "other" or "between"
  const char* state;
};

class Drops : public DragScene, public ::testing::WithParamInterface<DropCase> {};

TEST_P(Drops, AreJudgedByTheTargetUnderThePointer) {
  const DropCase& c = GetParam();
  part("Drag", "PartDrag");
  noMessageIntro();
  start();
  ASSERT_TRUE(reach("Idle"));
  const std::string q = activity()->fQuestion();
  const std::string item = c.rightItem ? q : other(q);
  const std::string where = c.where;
  // The targets stand at 100 and 400 of the part, 150 wide.
  const Point between{PartX + 325, PartY + 175};
  if (where == "between")
    drag(P0 + "/hsOption_" + item, between);
  else
    drag(P0 + "/hsOption_" + item, P0 + "/mcDrop_" + (where == "asked" ? q : other(q)));
  EXPECT_EQ(activity()->pState(), c.state);
  EXPECT_FALSE(shown(P0 + "/mcDrag_" + item));
  const bool right = std::string(c.state) == "Correct";
  EXPECT_EQ(shown(P0 + "/mcDrop_" + item + "/mcCorrect_" + item), right);
  EXPECT_EQ(shown(P0 + "/hsOption_" + item), !right);
  if (right) return;
  // A drop between targets uses no try: the next wrong drop is the first.
  ASSERT_TRUE(reach("Idle"));
  drag(P0 + "/hsOption_" + other(q), P0 + "/mcDrop_" + other(q));
  EXPECT_EQ(activity()->pState(), where == "between" ? "TryAgain" : "Wrong");
}

INSTANTIATE_TEST_SUITE_P(
    Drag, Drops,
    ::testing::Values(DropCase{"RightItemOnTheAskedTarget", true, "asked", "Correct"},
                      DropCase{"RightItemOnTheOtherTarget", true, "other", "TryAgain"},
                      DropCase{"OtherItemOnTheAskedTarget", false, "asked", "TryAgain"},
                      DropCase{"BetweenTheTargets", true, "between", "Idle"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Match, TwoWrongTriesShowTheAnswerAndTheStarsCountTheRightOnes) {
  part("Drag", "PartDrag");
  noMessageIntro();
  start();
  ASSERT_TRUE(reach("Idle"));
  const std::string first = activity()->fQuestion();
  for (int n = 0; n < 2; ++n) {
    ASSERT_TRUE(reach("Idle"));
    drag(P0 + "/hsOption_" + first, P0 + "/mcDrop_" + other(first));
  }
  EXPECT_EQ(activity()->pState(), "Wrong");
  ASSERT_TRUE(reach("PlayQuestion"));
  // The activity placed the asked target's item itself.
  EXPECT_TRUE(shown(P0 + "/mcDrop_" + first + "/mcCorrect_" + first));
  EXPECT_FALSE(shown(P0 + "/hsOption_" + first));
  const std::string second = activity()->fQuestion();
  EXPECT_EQ(second, other(first));
  drag(P0 + "/hsOption_" + second, P0 + "/mcDrop_" + second);
  EXPECT_EQ(activity()->pState(), "Correct");
  ASSERT_TRUE(reach("Result"));
  d.advance(1500);
  ASSERT_TRUE(activity()->pResult());
  EXPECT_EQ(activity()->pPartList()[0].vScore, 50);
  EXPECT_EQ(activity()->pResult()->vStars, 1);
  EXPECT_EQ(activity()->pResult()->vHasScore, 1);
}

// Drag3 and Drag4: one target per labelled frame. A drop off the target is no answer in Drag3
// and a wrong answer in Drag4.
struct OneTargetCase {
  const char* type;
  const char* afterOneMiss;
  const char* afterTwoMisses;
  bool questionShownAtTheEnd;
};

class OneTarget : public DragScene, public ::testing::WithParamInterface<OneTargetCase> {
 protected:
  // Until the child may drag again, or the activity has reached its result.
  ::testing::AssertionResult waitOpen() {
    for (int t = 0; t < 10000; ++t, d.advance(1)) {
      const std::string& s = activity()->pState();
      if (s == "PlayQuestion" || s == "Idle" || s == "Result") return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "still in " << activity()->pState();
  }
};

TEST_P(OneTarget, MissesRightDropsAndTheQuestionClip) {
  const OneTargetCase& c = GetParam();
  const std::string p = std::string("mcPart_0_") + c.type;
  part(c.type, "PartOneTarget");
  noMessageIntro();
  start();
  ASSERT_TRUE(reach("PlayQuestion"));
  EXPECT_TRUE(shown(p + "/mcQuestion"));
  const Point off{PartX + 650, PartY + 300};
  drag(p + "/hsOption_cat", off);
  EXPECT_EQ(activity()->pState(), c.afterOneMiss);
  ASSERT_TRUE(waitOpen());
  drag(p + "/hsOption_cat", off);
  EXPECT_EQ(activity()->pState(), c.afterTwoMisses);
  ASSERT_TRUE(waitOpen());
  while (activity()->pState() != "Result") {
    // Question_0 asks for the cat, Question_1 for the dog.
    const std::string right = activity()->fQuestion() == "0" ? "cat" : "dog";
    EXPECT_TRUE(shown(p + "/mcDrop"));
    EXPECT_FALSE(shown(p + "/mcDrop/mcCorrect_" + right));
    drag(p + "/hsOption_" + right, p + "/mcDrop");
    EXPECT_EQ(activity()->pState(), "Correct");
    EXPECT_TRUE(shown(p + "/mcDrop/mcCorrect_" + right));
    ASSERT_TRUE(waitOpen());
  }
  ASSERT_TRUE(reach("Result"));
  EXPECT_EQ(d.find(p + "/mcQuestion")->visible(), c.questionShownAtTheEnd);
}

INSTANTIATE_TEST_SUITE_P(Types, OneTarget,
                         ::testing::Values(OneTargetCase{"Drag3", "Idle", "Idle", true},
                                           OneTargetCase{"Drag4", "TryAgain", "Wrong", false}),
                         [](const auto& info) { return std::string(info.param.type); });

TEST_F(Match, Drag5ShowsOneItemAQuestionAndKeepsAWrongOneAwayUntilAskedAgain) {
  const std::string p = "mcPart_0_Drag5";
  part("Drag5", "PartDrag5");
  noMessageIntro();
  start();
  ASSERT_TRUE(reach("PlayQuestion"));
  const std::string q = activity()->fQuestion();
  EXPECT_TRUE(shown(p + "/mcQuestion_" + q));
  EXPECT_TRUE(shown(p + "/hsOption_" + q));
  EXPECT_FALSE(shown(p + "/hsOption_" + other(q)));
  drag(p + "/hsOption_" + q, p + "/mcDrop_" + other(q));
  EXPECT_EQ(activity()->pState(), "TryAgain");
  EXPECT_FALSE(shown(p + "/hsOption_" + q));
  ASSERT_TRUE(reach("PlayQuestion"));
  EXPECT_TRUE(shown(p + "/hsOption_" + q));
  drag(p + "/hsOption_" + q, p + "/mcDrop_" + q);
  EXPECT_EQ(activity()->pState(), "Correct");
  EXPECT_TRUE(shown(p + "/mcDrop_" + q + "/mcCorrect_" + q));
}

TEST_F(Match, Drag2AsksForAnItemThatCountsOnEveryTargetHoldingIt) {
  const std::string p = "mcPart_0_Drag2";
  part("Drag2", "PartDrag");
  noMessageIntro();
  start();
  ASSERT_TRUE(reach("Idle"));
  const std::string q = activity()->fQuestion();
  // The other item on its own target is not what was asked for.
  drag(p + "/hsOption_" + other(q), p + "/mcDrop_" + other(q));
  EXPECT_EQ(activity()->pState(), "TryAgain");
  EXPECT_FALSE(shown(p + "/mcDrop_" + other(q) + "/mcCorrect_" + other(q)));
  ASSERT_TRUE(reach("Idle"));
  drag(p + "/hsOption_" + q, p + "/mcDrop_" + q);
  EXPECT_EQ(activity()->pState(), "Correct");
  EXPECT_TRUE(shown(p + "/mcDrop_" + q + "/mcCorrect_" + q));
}

}  // namespace
