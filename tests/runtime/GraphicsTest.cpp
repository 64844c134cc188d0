// A container's pen drawing on the headless display: what it fills and outlines, its place under
// the children, its part in bounds and hit tests, and redrawing after it changes.
#include <gtest/gtest.h>

#include <functional>

#include "HeadlessDisplay.h"
#include "TestDriver.h"
#include "cModule.h"
#include "cSprite.h"

namespace {

// Draws with a clip's pen in a running module and checks the outcome three ways: the colour of
// display pixels, the clip's width and height, and hit tests. The fixture starts a small module on
// a headless display; each test then fetches a clip's Graphics, draws and reads back. A pixel read
// renders first, so it shows the drawing as it stands at that call. The pen takes 0xRRGGBB but
// pixels carry alpha in the top byte, so a fill of 0x0000FF is read back as 0xFF0000FF.
constexpr std::uint32_t kWhite = 0xFFFFFFFF, kBlue = 0xFF0000FF, kRed = 0xFFFF0000;

// "mcPad" is an empty clip at the stage's origin; "mcBoard" at (100, 130) holds a red square
// 20 by 20.
class GraphicsTest : public ::testing::Test {
 protected:
  GraphicsTest() {
    cSys::fAddDefinition<cModule>();
    auto d = std::make_unique<HeadlessDisplay>(200, 200);
    // The runtime takes ownership of the display on the next line, so the plain pointer for
    // reading pixels must be taken before the move.
    display = d.get();
    driver.runtime().setDisplay(std::move(d));
    driver.startModule(
        R"({"version":1,"class":"cModule","root":"Main","stage":{"width":200,"height":200},)"
        R"("symbols":{"Main":{"type":"clip","children":[{"name":"mcPad","symbol":"Pad"},)"
        R"({"name":"mcBoard","symbol":"Board","x":100,"y":130}]},"Pad":{"type":"clip",)"
        R"("children":[]},"Board":{"type":"clip","children":[{"type":"shape",)"
        R"("path":"M0 0 H20 V20 H0 Z","fill":"#ff0000"}]}}})");
    pad = sprite("mcPad");
    board = sprite("mcBoard");
  }
  cSprite* sprite(const std::string& vName) {
    return dynamic_cast<cSprite*>(cSys::fGetObject(driver.find(vName).get()));
  }
  std::uint32_t pixel(int x, int y) {
    driver.runtime().render();
    return display->pixel(x, y);
  }
  bool hits(cSprite* vSprite, Point vStage) { return vSprite->pPeer()->hitTest(vStage, true); }

  TestDriver driver;
  HeadlessDisplay* display = nullptr;
  cSprite* pad = nullptr;
  cSprite* board = nullptr;
};

TEST_F(GraphicsTest, TheDrawingLiesUnderTheChildrenAndCountsInBoundsAndHits) {
  Graphics& g = board->pGraphics();
  g.beginFill(0x0000FF);
  g.drawRect(0, 0, 100, 50);
  g.endFill();
  // The board stands at (100, 130), so stage point (105, 135) is its (5, 5), inside the child;
  // (180, 170) is (80, 40), inside the 100 by 50 drawing; (180, 185) is (80, 55), just below it.
  EXPECT_EQ(pixel(105, 135), kRed) << "the child square is drawn over the drawing";
  EXPECT_EQ(pixel(180, 170), kBlue);
  EXPECT_EQ(pixel(180, 185), kWhite);
  EXPECT_DOUBLE_EQ(board->pW(), 100);
  EXPECT_DOUBLE_EQ(board->pH(), 50);
  EXPECT_TRUE(hits(board, {180, 170}));
  EXPECT_FALSE(hits(board, {180, 185}));
}

TEST_F(GraphicsTest, FilledShapesCoverWhatTheirOutlinesEnclose) {
  struct Case {
    const char* name;
    std::function<void(Graphics&)> draw;
    std::vector<std::pair<Point, bool>> points;  // stage point, whether it is filled
  } cases[] = {
      {"circle",
       [](Graphics& g) { g.drawCircle(50, 50, 40); },
       {{{50, 50}, true},
        {{86, 50}, true},
        {{50, 13}, true},
        {{20, 20}, false},
        {{94, 50}, false}}},
      {"round rectangle",
       [](Graphics& g) { g.drawRoundRect(10, 10, 80, 60, 40); },
       {{{50, 40}, true},
        {{50, 13}, true},
        {{13, 40}, true},
        {{13, 13}, false},
        {{87, 67}, false}}},
      {"quadratic curve",
       [](Graphics& g) {
         // Through (75, 75) halfway along; the fill closes back to (0, 0).
         g.moveTo(0, 0);
         g.lineTo(100, 0);
         // The control point (100, 100) is not on the curve: (80, 80) lies between the two and
         // must stay empty, though straight lines through the control point would enclose it.
         g.curveTo(100, 100, 0, 100);
       },
       {{{70, 70}, true}, {{5, 95}, true}, {{80, 80}, false}, {{95, 95}, false}}},
      {"hole where outlines overlap",
       [](Graphics& g) {
         g.drawRect(10, 10, 80, 80);
         // Both rectangles belong to one fill, so a point inside both, such as (50, 50), is left
         // empty, while (80, 50) is in the outer one alone and is filled.
         g.drawRect(30, 30, 40, 40);
       },
       {{{20, 20}, true}, {{80, 50}, true}, {{50, 50}, false}, {{35, 65}, false}}},
  };
  Graphics& g = pad->pGraphics();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one clip, so the last drawing must go before points are expected to be
    // white.
    g.clear();
    g.beginFill(0x0000FF);
    c.draw(g);
    g.endFill();
    for (const auto& [p, filled] : c.points) {
      int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
      EXPECT_EQ(pixel(x, y), filled ? kBlue : kWhite) << x << "," << y;
      EXPECT_EQ(hits(pad, p), filled) << x << "," << y;
    }
  }
}

TEST_F(GraphicsTest, OutlinesHalfTransparentFillsAndTheThinnestLine) {
  Graphics& g = pad->pGraphics();
  g.lineStyle(4, 0x00FF00);
  g.drawRect(20, 20, 100, 100);
  g.lineStyle();
  g.beginFill(0x0000FF, 0.5);
  g.drawRect(130, 20, 40, 40);
  g.endFill();
  EXPECT_EQ(pixel(20, 60), 0xFF00FF00u) << "the outline";
  EXPECT_EQ(pixel(70, 70), kWhite) << "an outline alone fills nothing";
  std::uint32_t half = pixel(150, 40);
  EXPECT_NEAR(static_cast<int>((half >> 16) & 255), 127, 2);
  EXPECT_EQ(half & 255, 255u);
  EXPECT_EQ(pixel(150, 63), kWhite) << "the half-transparent square has no outline";
  // The line of width 4 round x = 20 starts at 18, and the second square ends at 130 + 40 = 170.
  EXPECT_DOUBLE_EQ(pad->pW(), 170 - 18) << "half the outline's width lies outside its path";

  // Width 0 stays one device pixel wide at twice the size.
  g.clear();
  g.lineStyle(0, 0xFF0000);
  // Scaled by 2, y = 50.25 falls on 100.5, the middle of pixel row 100, so a line one pixel wide
  // touches neither row 99 nor row 101.
  g.moveTo(10, 50.25);
  g.lineTo(90, 50.25);
  pad->pScaleX(2);
  pad->pScaleY(2);
  EXPECT_EQ(pixel(100, 100), kRed);
  EXPECT_EQ(pixel(100, 99), kWhite);
  EXPECT_EQ(pixel(100, 101), kWhite);
}

TEST_F(GraphicsTest, ADrawingChangedAfterItShowedIsDrawnAgain) {
  Graphics& g = pad->pGraphics();
  g.beginFill(0xFF0000);
  g.drawRect(0, 0, 50, 50);
  // This read renders the first square; without it the later steps would not show that a drawing
  // already displayed is redrawn.
  EXPECT_EQ(pixel(10, 10), kRed);
  g.clear();
  g.beginFill(0x0000FF);
  g.drawRect(0, 0, 50, 50);
  EXPECT_EQ(pixel(10, 10), kBlue) << "the same square in another colour is no kept picture";
  g.clear();
  EXPECT_EQ(pixel(10, 10), kWhite);
  EXPECT_DOUBLE_EQ(pad->pW(), 0);
  EXPECT_FALSE(hits(pad, {10, 10}));
}

}  // namespace
