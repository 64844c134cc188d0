// Make-a-book through its module: pages done in order by dragging, wrong items and drops off
// the page put back, the page buttons, and the whole book read aloud to its result.
#include <gtest/gtest.h>

#include "DragScene.h"
#include "Error.h"
#include "cButton.h"

namespace {

class MakeBook : public DragScene {
 protected:
  MakeBook() {
    useClass(cMakeBook::ClassName);
    noMessageIntro();
    part("Drag", "PartBook");
  }
  bool enabled(const std::string& vPath) {
    return dynamic_cast<cButton*>(cSys::fGetObject(d.find(vPath).get()))->pEnabled();
  }
  int frame(const std::string& vPath) { return d.find(vPath)->currentFrame(); }
  void turnTo(int vPage) {
    EXPECT_EQ(frame(P + "/mcBook"), vPage + 2);
    EXPECT_EQ(frame(P + "/mcPageNumber"), vPage + 2);
  }
  const std::string P = "mcPart_0_Drag";
};

TEST_F(MakeBook, PageByPageThenTheBookIsReadAloudToItsResult) {
  start();
  ASSERT_EQ(activity()->pState(), "StartPart");
  EXPECT_EQ(frame(P + "/mcBook"), 1);
  EXPECT_TRUE(playing("Drag_0_Instructions.mp3"));
  ASSERT_TRUE(reach("Idle"));
  turnTo(0);
  EXPECT_FALSE(shown(P + "/pbPrev"));
  EXPECT_FALSE(shown(P + "/pbNext"));

  // A wrong item: heard as wrong, put back, any number of times.
  drag(P + "/hsOption_1", P + "/mcDrop");
  EXPECT_EQ(activity()->pState(), "Wrong");
  EXPECT_TRUE(playing("FB_Wrong.mp3"));
  ASSERT_TRUE(reach("Idle"));
  EXPECT_TRUE(shown(P + "/hsOption_1"));
  EXPECT_FALSE(shown(P + "/mcDrag_1"));
  // Off the page: back without a word.
  drag(P + "/hsOption_0", Point{900, 300});
  EXPECT_EQ(activity()->pState(), "Idle");
  EXPECT_TRUE(sounds().empty());

  for (int page = 0; page < 3; ++page) {
    const std::string n = std::to_string(page);
    ASSERT_TRUE(reach("Idle"));
    turnTo(page);
    for (int item = 0; item < 3; ++item)
      EXPECT_EQ(enabled(P + "/hsOption_" + std::to_string(item)), item >= page) << page;
    drag(P + "/hsOption_" + n, P + "/mcDrop");
    EXPECT_EQ(activity()->pState(), "Correct");
    EXPECT_TRUE(shown(P + "/mcPicture_" + n));
    EXPECT_EQ(origin(P + "/mcDrag_" + n).x, origin(P + "/mcDrop").x);
    EXPECT_EQ(origin(P + "/mcDrag_" + n).y, origin(P + "/mcDrop").y);
    EXPECT_TRUE(playing("FB_Correct.mp3"));
    if (page == 2) break;
    ASSERT_TRUE(reach("Idle"));
    EXPECT_EQ(shown(P + "/pbPrev"), page > 0);
    ASSERT_TRUE(shown(P + "/pbNext"));
    if (page == 1) {
      // Back to a done page: its item lies on it and none can be taken.
      d.click(P + "/pbPrev");
      ASSERT_TRUE(reach("Idle"));
      turnTo(0);
      EXPECT_TRUE(shown(P + "/mcDrag_0"));
      EXPECT_FALSE(shown(P + "/mcDrag_1"));
      EXPECT_FALSE(enabled(P + "/hsOption_2"));
      EXPECT_TRUE(shown(P + "/pbNext"));
      d.click(P + "/pbNext");
      ASSERT_TRUE(reach("Idle"));
    }
    d.click(P + "/pbNext");
  }

  // The last page done: the book's sound, then every page read in turn with its audio.
  ASSERT_TRUE(reach("Correct"));
  for (int t = 0; t < 2000 && !playing("Drag_0_PlayBook.mp3"); ++t) d.advance(1);
  EXPECT_TRUE(playing("Drag_0_PlayBook.mp3"));
  for (int page = 0; page < 3; ++page) {
    ASSERT_TRUE(reach("PlayBook"));
    for (int t = 0; t < 2000 && !playing("Drag_0_Audio_" + std::to_string(page) + ".mp3"); ++t)
      d.advance(1);
    EXPECT_TRUE(playing("Drag_0_Audio_" + std::to_string(page) + ".mp3"));
    turnTo(page);
    EXPECT_TRUE(shown(P + "/mcDrag_" + std::to_string(page)));
    EXPECT_FALSE(shown(P + "/pbPrev"));
    EXPECT_FALSE(shown(P + "/pbNext"));
    EXPECT_FALSE(activity()->pEnabled());
    if (page < 2) d.advance(SoundMs + 5);
  }
  ASSERT_TRUE(reach("Result"));
  d.advance(1500);
  ASSERT_TRUE(activity()->pResult());
  EXPECT_EQ(activity()->pResult()->vHasScore, 0);
  EXPECT_EQ(activity()->pResult()->vStars, 0);
}

TEST_F(MakeBook, AListenButtonPlaysItsItemAndComesUpAgain) {
  start();
  ASSERT_TRUE(reach("Idle"));
  d.click(P + "/rbAudio_1");
  EXPECT_TRUE(playing("Drag_0_Audio_1.mp3"));
  EXPECT_TRUE(
      dynamic_cast<cButton*>(cSys::fGetObject(d.find(P + "/rbAudio_1").get()))->pSelected());
  d.advance(SoundMs + 5);
  EXPECT_FALSE(
      dynamic_cast<cButton*>(cSys::fGetObject(d.find(P + "/rbAudio_1").get()))->pSelected());
}

TEST_F(MakeBook, AnItemWhoseKeyIsNoPageNumberIsAnArtworkErrorNamingIt) {
  module["symbols"]["PartBook"]["children"].array().push_back(
      Json::parse(R"({"name":"hsOption_cat","symbol":"Spot","x":700,"y":400})"));
  std::string error;
  try {
    start();
  } catch (const Error& e) {
    error = e.what();
  }
  EXPECT_NE(error.find("hsOption_cat"), std::string::npos) << error;
}

}  // namespace
