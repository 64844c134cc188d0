// The headless renderer: the pixels of shapes, opacity, tints, clips, turned cards and messages,
// and redrawing only what changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "BackendScene.h"

namespace {

// The object is left without its closing brace, so the test that splices it in adds its own fill
// and position and then closes it.
const char* kSquare = R"({"name": "sq", "type": "shape", "path": "M0 0 H50 V50 H0 Z")";

TEST(Render, ShapeColourOpacityAndTint) {
  BackendScene s(std::string("[") + kSquare + R"(, "fill": "#ff0000", "x": 10, "y": 10},
      {"name": "half", "type": "shape", "path": "M0 0 H50 V50 H0 Z", "fill": "#0000ff",
       "x": 100, "y": 10, "alpha": 0.5},
      {"name": "tinted", "type": "shape", "path": "M0 0 H50 V50 H0 Z", "fill": "#ff0000",
       "x": 10, "y": 100, "tint": "#00ff00"},
      {"name": "stroked", "type": "shape", "path": "M0 0 H50 V50 H0 Z", "stroke": "#000000",
       "strokeWidth": 4, "x": 100, "y": 100}])");
  EXPECT_EQ(s.pixel(30, 30), 0xFFFF0000u);
  EXPECT_EQ(s.pixel(5, 5), 0xFFFFFFFFu) << "outside every shape the stage is white";
  // Blue at half opacity over the white stage keeps blue at 255 and brings red to 255 * 0.5 =
  // 127.5, so either rounding passes.
  std::uint32_t half = s.pixel(125, 30);
  EXPECT_NEAR(red(half), 127, 2);
  EXPECT_NEAR(blue(half), 255, 1);
  EXPECT_EQ(s.pixel(30, 120), 0xFF00FF00u) << "a tint replaces the colour";
  // The stroke is 4 wide and centred on the outline at x = 100, so it covers 98 to 102; the middle
  // of the shape is 25 away from every edge.
  EXPECT_EQ(s.pixel(100, 125), 0xFF000000u) << "the stroke is on the outline";
  EXPECT_EQ(s.pixel(125, 125), 0xFFFFFFFFu) << "an unfilled shape is empty inside";
}

TEST(Render, ScrollRectangleClipsAndShiftsItsContent) {
  BackendScene s(R"([{"name": "view", "type": "container", "x": 100, "y": 100,
      "scrollRect": {"x": 10, "y": 0, "width": 20, "height": 20},
      "children": [{"type": "shape", "path": "M0 0 H50 V50 H0 Z", "fill": "#0000ff"},
                   {"type": "shape", "path": "M0 0 H10 V50 H0 Z", "fill": "#ff0000"}]}])");
  // The window starts at content x = 10, so content x lands on the stage at 100 + x - 10. Stage
  // pixel 105 is content x = 15, past the red strip, which ends at 10.
  EXPECT_EQ(s.pixel(105, 105), 0xFF0000FFu) << "the red strip lies left of the window";
  EXPECT_EQ(s.pixel(118, 118), 0xFF0000FFu);
  // This is content x = 35, which the 50 wide blue shape would cover, so only the clip can leave
  // it white.
  EXPECT_EQ(s.pixel(125, 110), 0xFFFFFFFFu) << "clipped at the window's right edge";
  EXPECT_EQ(s.pixel(110, 125), 0xFFFFFFFFu) << "and at its bottom";
}

TEST(Render, APictureThatDoesNotReadIsLoggedByItsName) {
  BackendScene s(R"([{"name": "gone", "type": "bitmap", "file": "pictures/gone.png",
      "width": 20, "height": 20},
      {"name": "broken", "type": "bitmap", "file": "pictures/broken.png", "width": 20,
       "height": 20, "visible": false}])");
  // The file is written after the scene is built, which is why the element starts hidden: once
  // shown, it finds a file that exists but holds no picture, while the other file never exists.
  s.driver.writeFile("pictures/broken.png", "\x89PNG but no picture");
  s.find("broken")->setVisible(true);
  s.driver.runtime().render();
  // A second pass gives a repeated complaint the chance to appear, which the count of 1 below
  // would catch.
  s.driver.runtime().render();
  const auto& trace = s.driver.runtime().traceLines();
  for (const char* name : {"pictures/gone.png", "pictures/broken.png"}) {
    auto told = std::count_if(trace.begin(), trace.end(), [&](const std::string& t) {
      return t.rfind("picture ", 0) == 0 && t.find(name) != std::string::npos &&
             t.find("cannot be read") != std::string::npos;
    });
    EXPECT_EQ(told, 1) << name;
  }
  EXPECT_EQ(s.pixel(5, 5), 0xFFFFFFFFu) << "a picture that does not read draws nothing";
}

// Green pixels in column x.
int greenHeight(BackendScene& s, int x) {
  // Only full, opaque green counts, so blended edge pixels are left out and a height can come out
  // slightly short.
  int n = 0;
  for (int y = 0; y < 200; ++y)
    if (s.pixel(x, y) == 0xFF00FF00u) ++n;
  return n;
}

TEST(Render, CardTurnedAboutTheVerticalAxis) {
  // The path runs from x = 0 to 100 and y = -50 to 50, so the card turns about its own left edge,
  // which stands at stage x = 50.
  BackendScene s(R"([{"name": "card", "type": "shape", "path": "M0 -50 H100 V50 H0 Z",
      "fill": "#00ff00", "x": 50, "y": 100, "rotationY": 90}])");
  for (int x = 0; x < 200; x += 3)
    ASSERT_EQ(greenHeight(s, x), 0) << "edge-on, the card shows nothing (column " << x << ")";

  auto card = s.find("card");
  card->setRotationY(50);
  s.driver.runtime().render();
  // The first green column fixes left once, while right is overwritten until the last; -1 means
  // that no green was found.
  int left = -1, right = -1;
  for (int x = 0; x < 200; ++x) {
    if (greenHeight(s, x) > 0) {
      if (left < 0) left = x;
      right = x;
    }
  }
  ASSERT_GE(left, 0);
  EXPECT_NEAR(left, 50, 2);
  // Without perspective the width would be 100 * cos(50°), about 64.
  EXPECT_LT(right - left, 70) << "narrowed by the turn";
  // Both heights are taken two columns inside the edges, where the columns are fully covered.
  EXPECT_GT(greenHeight(s, left + 2), greenHeight(s, right - 2) + 4)
      << "the far edge is shorter in perspective";
}

TEST(Render, OnlyWhatChangedIsDrawnAgain) {
  std::string shapes = "[";
  for (int i = 0; i < 20; ++i) {
    // Each square is 8 wide and they stand 9 apart, so a one pixel gap separates neighbours: s3
    // covers x = 27 to 35.
    shapes += (i ? "," : "") + std::string(R"({"name": "s)") + std::to_string(i) +
              R"(", "type": "shape", "path": "M0 0 H8 V8 H0 Z", "fill": "#ff0000", "x": )" +
              std::to_string(i * 9) + R"(, "y": 10})";
  }
  BackendScene s(shapes + "]");
  Runtime& rt = s.driver.runtime();
  EXPECT_FALSE(rt.render()) << "a still scene draws nothing";
  s.find("s3")->setY(100);
  ASSERT_TRUE(rt.render());
  Rect d = s.display->lastDamage();
  // The whole row is 19 * 9 + 8 = 179 wide, so a narrow damage area shows that the row was not
  // redrawn.
  EXPECT_LT(d.width, 20);
  EXPECT_EQ(s.pixel(30, 12), 0xFFFFFFFFu) << "the old place is cleared";
  EXPECT_EQ(s.pixel(30, 102), 0xFFFF0000u) << "the new place is drawn";
  EXPECT_LE(s.display->renderer().drawnCount(), 3) << "the moved square and its two neighbours";

  // Raising an element above the others redraws the frame; the picture stays right.
  auto root = s.find("s0")->parent();
  root->setChildIndex(s.find("s0").get(), -1);
  ASSERT_TRUE(rt.render());
  EXPECT_EQ(s.pixel(2, 12), 0xFFFF0000u);
}

TEST(Render, MessageAndTextShow) {
  BackendScene s(R"([{"name": "t", "type": "text", "text": "WWWW", "width": 150, "height": 40,
      "style": {"size": 30, "color": "#0000ff"}}])",
                 300, 200);
  int blueish = 0;
  for (int x = 0; x < 150; ++x)
    for (int y = 0; y < 40; ++y)
      if (blue(s.pixel(x, y)) > 200 && red(s.pixel(x, y)) < 60) ++blueish;
  EXPECT_GT(blueish, 100) << "the text is drawn in its colour";
  s.driver.runtime().setMessage("Network failed", 5000);
  s.driver.runtime().render();
  EXPECT_LT(red(s.pixel(5, 195)), 60) << "the message box lies on the bottom of the stage";
  // This is exactly the time given to setMessage, so the box must be gone at that moment and not
  // one step later.
  s.driver.advance(5000);
  s.driver.runtime().render();
  EXPECT_EQ(s.pixel(5, 195), 0xFFFFFFFFu) << "and goes when its time is up";
}

}  // namespace
