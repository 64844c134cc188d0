// The control gallery: every control of the module file gets its wrapper and takes the states
// its picture shows.
#include <gtest/gtest.h>

#include "Gallery.h"
#include "cHotSpot.h"
#include "cTextField.h"

// Starts the gallery module from its own course folder, checks that its elements got the expected
// wrapper types and captions, then puts them in the picture's states and reads the frames back.
// The checks after showStates rely on the pointer being held on pbDown_Held, where that call
// leaves it.
TEST(GalleryTest, EveryControlOfTheGalleryIsWrappedAndTakesItsStates) {
  TestDriver d(Gallery::settings());
  Gallery::start(d);
  EXPECT_NE(Gallery::wrapper<cPushButton>(d, "pbPlay"), nullptr);
  EXPECT_NE(Gallery::wrapper<cHotSpot>(d, "hsGrab_Grab"), nullptr);
  EXPECT_NE(Gallery::wrapper<cTextField>(d, "tfInput_name"), nullptr);
  EXPECT_NE(Gallery::wrapper<cWgtKeyboard>(d, "mcWgtKeyboard"), nullptr);
  EXPECT_EQ(Gallery::wrapper<cPushButton>(d, "pbKey_Minus")->pText(), "\u2013");
  EXPECT_EQ(Gallery::wrapper<cPushButton>(d, "pbPlay")->pText(), "Play");

  Gallery::showStates(d);
  EXPECT_EQ(d.find("pbOff_Later/xBase")->currentFrame(), 4);
  EXPECT_EQ(d.find("pbOn_Chosen/xBase")->currentFrame(), 5);
  EXPECT_EQ(d.find("pbOnOff_Chosen/xBase")->currentFrame(), 8);
  EXPECT_EQ(d.find("pbDown_Held/xBase")->currentFrame(), 3);
  // Frame 5 rather than 6, because the pointer has since moved on to the held button.
  EXPECT_EQ(d.find("cbOption_Sound")->currentFrame(), 5);
  EXPECT_EQ(d.find("rbColour_Green")->currentFrame(), 5);
  EXPECT_EQ(Gallery::wrapper<cClickableText>(d, "ctWords")->pText(), "Tap cat or dog to hear it");
  EXPECT_TRUE(d.find("svWords/xVScrollBar")->visible());
  EXPECT_EQ(d.find("svWords/xView")->scrollRect()->y, 60);
  EXPECT_EQ(Gallery::wrapper<cCarousel>(d, "crToys")->pContainer()->pNumChildren(), 6);
  // Ends the press that showStates leaves open.
  d.release(d.centerOf(d.find("pbDown_Held")));
}
