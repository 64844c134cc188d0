// The matching game through its module: each item heard as it is picked up, centred under the
// pointer; only its own place takes it; every Drag part is set up and introduced in turn.
#include <gtest/gtest.h>

#include "DragScene.h"

namespace {

// Plays the matching game with simulated pointer input and checks the scene after each drop. The
// fixture names the class to build and turns the message intro off; each test adds its Drag parts
// before start(), then drags items by their instance paths. A place's alpha tells whether it has
// been filled: 0 while it is open, 1 once its own item has been dropped there.
class Matching : public DragScene {
 protected:
  Matching() {
    useClass(cMatching::ClassName);
    noMessageIntro();
  }
  double alpha(const std::string& vPath) { return d.find(vPath)->alpha(); }
};

const std::string M0 = "mcPart_0_Drag";

TEST_F(Matching, AnItemIsHeardAndOnlyItsOwnPlaceTakesIt) {
  part("Drag", "PartMatching");
  start();
  ASSERT_EQ(activity()->pState(), "StartPart");
  EXPECT_TRUE(playing("Drag_0_Instructions.mp3"));
  EXPECT_EQ(alpha(M0 + "/mcDrop_cat"), 0);
  ASSERT_TRUE(reach("Idle"));
  const Point at = centre(M0 + "/hsOption_cat");
  d.moveTo(at);
  d.press(at);
  EXPECT_TRUE(playing("Drag_0_Audio_cat.mp3"));
  // The centre of the dragged clip, not its origin, has to meet the pointer, so it is compared
  // with the pressed point itself.
  EXPECT_EQ(centre(M0 + "/mcDrag_cat").x, at.x);
  EXPECT_EQ(centre(M0 + "/mcDrag_cat").y, at.y);
  d.release(at);
  // On the other item's place, and between the places: back home, nothing revealed.
  for (const Point to : {centre(M0 + "/mcDrop_dog"), Point{PartX + 325, PartY + 175}}) {
    drag(M0 + "/hsOption_cat", to);
    EXPECT_EQ(activity()->pState(), "Idle");
    EXPECT_TRUE(shown(M0 + "/hsOption_cat"));
    EXPECT_FALSE(shown(M0 + "/mcDrag_cat"));
    EXPECT_EQ(alpha(M0 + "/mcDrop_cat"), 0);
    EXPECT_EQ(alpha(M0 + "/mcDrop_dog"), 0);
  }
  drag(M0 + "/hsOption_cat", M0 + "/mcDrop_cat");
  EXPECT_EQ(alpha(M0 + "/mcDrop_cat"), 1);
  EXPECT_FALSE(shown(M0 + "/hsOption_cat"));
  EXPECT_EQ(activity()->pState(), "Idle") << "a place is still open";
  drag(M0 + "/hsOption_dog", M0 + "/mcDrop_dog");
  // Cat and dog are the part's two places, so the second hit completes it, and with no further
  // part the result follows.
  ASSERT_TRUE(reach("Result"));
  d.advance(1500);
  ASSERT_TRUE(activity()->pResult());
  EXPECT_EQ(activity()->pResult()->vHasScore, 0);
  EXPECT_EQ(activity()->pResult()->vStars, 0);
}

TEST_F(Matching, EveryDragPartIsSetUpAndIntroducedAndAgainAfterRepeat) {
  part("Drag", "PartMatching");
  part("Drag", "PartMatching");
  start();
  for (int n = 0; n < 2; ++n) {
    const std::string p = "mcPart_" + std::to_string(n) + "_Drag";
    // In the second round nothing waits for this state: the last drop on part 0 must already have
    // led into part 1.
    ASSERT_EQ(activity()->pState(), "StartPart") << p;
    EXPECT_TRUE(playing("Drag_" + std::to_string(n) + "_Instructions.mp3"));
    EXPECT_EQ(alpha(p + "/mcDrop_cat"), 0);
    ASSERT_TRUE(reach("Idle"));
    drag(p + "/hsOption_cat", p + "/mcDrop_cat");
    drag(p + "/hsOption_dog", p + "/mcDrop_dog");
  }
  ASSERT_TRUE(reach("Result"));
  d.advance(1500);
  d.click("cbMenu");
  d.click("pbRepeat");
  ASSERT_TRUE(reach("StartPart"));
  EXPECT_TRUE(playing("Drag_0_Instructions.mp3"));
  // Both places were filled before the repeat, so an alpha of 0 shows that the part was set up
  // afresh.
  EXPECT_EQ(alpha(M0 + "/mcDrop_cat"), 0);
  EXPECT_TRUE(shown(M0 + "/hsOption_cat"));
}

}  // namespace
