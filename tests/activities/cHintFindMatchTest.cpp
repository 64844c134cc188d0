// Find-and-match through its module: its question parts wait hidden behind a start message but
// show an introduction of their own, and a Check part and a Drag part are scored as the find
// and match games score them.
#include <gtest/gtest.h>

#include "DragScene.h"

namespace {

class FindMatch : public DragScene {
 protected:
  FindMatch() { useClass(cHintFindMatch::ClassName); }
};

TEST_F(FindMatch, APartIsHiddenWhileTheStartMessagePlaysAndShownForTheFirstQuestion) {
  part("Drag", "PartDrag");
  start();
  ASSERT_EQ(activity()->pState(), "StartPart");
  EXPECT_TRUE(shown("mcMessages/mcMessage"));
  EXPECT_FALSE(shown("mcPart_0_Drag"));
  ASSERT_TRUE(reach("PlayQuestion"));
  EXPECT_TRUE(shown("mcPart_0_Drag"));
}

TEST_F(FindMatch, TheIntroductionInsideThePartIsSeenAndStaysShown) {
  part("Drag", "PartDragStart");
  noMessageIntro();
  start();
  ASSERT_EQ(activity()->pState(), "StartPart");
  EXPECT_TRUE(shown("mcPart_0_Drag/mcStart"));
  ASSERT_TRUE(reach("PlayQuestion"));
  EXPECT_TRUE(shown("mcPart_0_Drag/mcStart"));
}

TEST_F(FindMatch, ACheckPartAndADragPartScoreTheirOwnWayAndTheStarsAreTheirMean) {
  part("Check", "PartCheck");
  part("Drag", "PartDrag");
  start();
  const std::string p0 = "mcPart_0_Check", p1 = "mcPart_1_Drag";
  for (int n = 0; n < 2; ++n) {
    ASSERT_TRUE(reach("PlayQuestion"));
    // The press on an option is a click, not a drag, in a Check part.
    d.click(p0 + "/rbOption_" + activity()->fQuestion());
    EXPECT_EQ(activity()->pState(), "Correct");
    EXPECT_EQ(cSys::pDrag(), nullptr);
  }
  ASSERT_TRUE(reach("PlayQuestion"));
  ASSERT_EQ(activity()->pPartList()[1].vType, "Drag");
  const std::string q = activity()->fQuestion();
  const std::string unasked = q == "cat" ? "dog" : "cat";
  for (int n = 0; n < 2; ++n) {
    ASSERT_TRUE(reach("Idle"));
    drag(p1 + "/hsOption_" + unasked, p1 + "/mcDrop_" + q);
  }
  EXPECT_EQ(activity()->pState(), "Wrong");
  ASSERT_TRUE(reach("PlayQuestion"));
  drag(p1 + "/hsOption_" + unasked, p1 + "/mcDrop_" + unasked);
  EXPECT_EQ(activity()->pState(), "Correct");
  ASSERT_TRUE(reach("Result"));
  d.advance(1500);
  ASSERT_TRUE(activity()->pResult());
  // 3 and 1 stars.
  EXPECT_EQ(activity()->pResult()->vStars, 2);
}

}  // namespace
