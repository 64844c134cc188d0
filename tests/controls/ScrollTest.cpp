// Scroll bars and scroll views: thumb and marker layout, paging while held, arrows, dragging
// past the end, content windows, and the view's layout with and without its vertical bar.
#include "ControlScene.h"
#include "Error.h"
#include "cHotSpot.h"
#include "cPushButton.h"
#include "cScrollBar.h"
#include "cScrollView.h"

namespace {
// The sizes here fix the numbers the tests expect. HTrack is 200 wide and HThumb 20, which leaves
// 180 of travel, so half the scroll size puts the thumb at 90. The views share a base of 200 by
// 100, with contents 150 or 80 high, one taller than the base and one shorter.
const std::string kScrollSymbols = R"(
    "HTrack":{"type":"clip","children":[
      {"type":"shape","path":"M0 0 H200 V16 H0 Z","fill":"#dddddd"}]},
    "HThumb":{"type":"clip","children":[
      {"type":"shape","path":"M0 0 H20 V16 H0 Z","fill":"#444444"}]},
    "HBar":{"type":"clip","children":[
      {"name":"xTrack","symbol":"HTrack"},{"name":"xThumb","symbol":"HThumb"}]},
    "ArrowBar":{"type":"clip","children":[
      {"name":"xDec","symbol":"Arrow"},{"name":"xInc","symbol":"Arrow","y":100}]},
    "Tick":{"type":"clip","children":[
      {"type":"shape","path":"M0 0 H16 V2 H0 Z","fill":"#cc0000"}]},
    "MarkedBar":{"type":"clip","children":[
      {"name":"xTrack","symbol":"Track","y":16},{"name":"xThumb","symbol":"Thumb","y":16},
      {"name":"xMarker_0","symbol":"Tick"},{"name":"xMarker_1","symbol":"Tick"}]},
    "Tall150":{"type":"clip","children":[
      {"type":"shape","path":"M0 0 H150 V150 H0 Z","fill":"#88cc88"}]},
    "Short80":{"type":"clip","children":[
      {"type":"shape","path":"M0 0 H150 V80 H0 Z","fill":"#88cc88"}]},
    "Base200":{"type":"clip","children":[
      {"type":"shape","path":"M0 0 H200 V100 H0 Z","fill":"#ffffff"}]},
    "ListView":{"type":"clip","children":[
      {"name":"xBase","symbol":"Base200"},
      {"name":"xView","type":"clip","children":[{"name":"mcContent","symbol":"Tall150"}]},
      {"name":"xVScrollBar","symbol":"VBar","x":184}]},
    "ShortView":{"type":"clip","children":[
      {"name":"xBase","symbol":"Base200"},
      {"name":"xView","type":"clip","children":[{"name":"mcContent","symbol":"Short80"}]},
      {"name":"xVScrollBar","symbol":"VBar","x":184}]},
    "BareView":{"type":"clip","children":[
      {"name":"xBase","symbol":"Base200"},{"name":"mcContent","symbol":"Tall150"}]}
)";

class ScrollTest : public ControlScene {
 protected:
  ElementPtr startScene(const std::string& vChildren) { return start(vChildren, kScrollSymbols); }
  cScrollBar* bar(const std::string& vPath = "sbV") { return wrapper<cScrollBar>(vPath); }
  double thumbY(const std::string& vPath = "sbV") { return driver.find(vPath + "/xThumb")->y(); }
  // Matches the whole entry, so a count for xVScrollBar leaves out the same Scroll when it reaches
  // svTall. The target is an element's own name and not its path.
  int scrolls(const std::string& vTarget) {
    int n = 0;
    for (const auto& r : gReached) n += r == vTarget + ":Scroll";
    return n;
  }
  static inline const std::string kVBar = R"({"name":"sbV","symbol":"VBar","x":300,"y":50})";
};
}  // namespace

// The position is cut to a whole number and held between 0 and the size, and the thumb's place is
// then rounded. With a travel of 180, 33 of 100 gives 59.4 and so 59; 12.9 counts as 12 and gives
// 21.6, so 22; 250 stands at 180 and -4 at 0.
TEST_F(ScrollTest, TheThumbStandsAtThePositionsShareOfTheTrack) {
  startScene(kVBar);
  auto* b = bar();
  EXPECT_EQ(b->pScrollType(), cScrollBar::ScrollType_Vert);
  EXPECT_EQ(b->pScrollSize(), 100);
  struct Case {
    double pos;
    double y;
  } cases[] = {{0, 0}, {50, 90}, {100, 180}, {33, 59}, {250, 180}, {-4, 0}, {12.9, 22}};
  for (const auto& c : cases) {
    b->pScrollPos(c.pos);
    driver.settle();
    EXPECT_EQ(thumbY(), c.y) << c.pos;
  }
  // A size of 0 leaves no share to work out, so the thumb is hidden and goes back to the start
  // from its last place of 22.
  b->pScrollSize(0);
  driver.settle();
  EXPECT_FALSE(driver.find("sbV/xThumb")->visible());
  EXPECT_EQ(thumbY(), 0);
}

// HBar's track is 200 by 16 and so runs sideways, moving the thumb's x. ArrowBar has no track to
// measure; its arrows stand 100 apart in y, and that makes it vertical.
TEST_F(ScrollTest, AnAxisFollowsTheTrackOrTheArrows) {
  startScene(R"({"name":"sbH","symbol":"HBar"},{"name":"sbArrows","symbol":"ArrowBar","y":100})");
  EXPECT_EQ(bar("sbH")->pScrollType(), cScrollBar::ScrollType_Horz);
  EXPECT_EQ(bar("sbArrows")->pScrollType(), cScrollBar::ScrollType_Vert);
  bar("sbH")->pScrollPos(50);
  driver.settle();
  EXPECT_EQ(driver.find("sbH/xThumb")->x(), 90);
}

// A position of 80 would lie beyond a size of 30, so it comes down with the size, and handlers
// hear no Scroll for it. A negative size counts as nothing to scroll and leaves 0.
TEST_F(ScrollTest, ASmallerSizePullsThePositionInWithoutAScroll) {
  startScene(kVBar);
  bar()->pScrollPos(80);
  bar()->pScrollSize(30);
  driver.settle();
  EXPECT_EQ(bar()->pScrollPos(), 30);
  EXPECT_EQ(scrolls("sbV"), 0);
  bar()->pScrollSize(-5);
  EXPECT_EQ(bar()->pScrollPos(), 0);
}

// With pages of 20 the thumb covers 36 to 56, 72 to 92, 108 to 128 and then 144 to 164. The
// pointer at 150 lies inside the last, so paging ends at 80 although the press is held for three
// more intervals.
TEST_F(ScrollTest, HoldingTheTrackPagesTowardThePointerAndStopsAtIt) {
  startScene(kVBar);
  const Point below = inside("sbV", 8, 150);
  driver.press(below);
  std::vector<int> positions{bar()->pScrollPos()};
  for (double t : {600, 80, 80, 80, 80, 80}) {
    driver.advance(t);
    positions.push_back(bar()->pScrollPos());
  }
  // 20 at the press, then every 80 ms after 600 ms until the thumb's far edge passes y 150.
  EXPECT_EQ(positions, (std::vector<int>{20, 40, 60, 80, 80, 80, 80}));
  EXPECT_EQ(scrolls("sbV"), 4);
  driver.release(below);
  EXPECT_EQ(thumbY(), 144);
  // Above the thumb it pages back.
  driver.click(inside("sbV", 8, 10));
  EXPECT_EQ(bar()->pScrollPos(), 60);
  EXPECT_TRUE(reached("Click").empty());
}

// The step of -1 is a mode and not a distance. The pointer gives the thumb's near edge on the 180
// of travel: 90 makes 50 of 100, and 199, past the travel, is held to 100.
TEST_F(ScrollTest, ATrackStepOfMinusOneJumpsToThePointer) {
  startScene(kVBar);
  bar()->pTrackDelta(-1);
  driver.click(inside("sbV", 8, 90));
  EXPECT_EQ(bar()->pScrollPos(), 50);
  driver.click(inside("sbV", 8, 199));
  EXPECT_EQ(bar()->pScrollPos(), 100);
}

// The pointer keeps its hold 10 below the thumb's top, so moving it by 90 moves the thumb by 90,
// half the travel, which is position 50.
TEST_F(ScrollTest, DraggingTheThumbPastTheEndStopsAtTheSize) {
  startScene(kVBar);
  const Point grip = inside("sbV", 8, 10);
  driver.press(grip);
  ASSERT_EQ(cSys::pDrag(), wrapper<cHotSpot>("sbV/xThumb"));
  driver.moveTo({grip.x, grip.y + 90});
  EXPECT_EQ(bar()->pScrollPos(), 50);
  EXPECT_EQ(thumbY(), 90);
  driver.moveTo({grip.x, grip.y + 500});
  EXPECT_EQ(bar()->pScrollPos(), 100);
  EXPECT_EQ(thumbY(), 180);
  // Counted after the moves, so that the check below measures the release alone, whatever number
  // of Scrolls the moves raised.
  const int during = scrolls("sbV");
  driver.release({grip.x, grip.y + 500});
  // The drop raises one more "Scroll"; the release clicks nothing, so no second drag starts.
  EXPECT_EQ(scrolls("sbV"), during + 1);
  EXPECT_EQ(cSys::pDrag(), nullptr);
  EXPECT_EQ(thumbY(), 180);
  driver.moveTo({grip.x, grip.y - 300});
  EXPECT_EQ(bar()->pScrollPos(), 100);
}

TEST_F(ScrollTest, ArrowsStepByTheLineAndRaiseNoScrollAtTheEnds) {
  startScene(R"({"name":"sbArrows","symbol":"ArrowBar"})");
  auto* b = bar("sbArrows");
  driver.click(centre("sbArrows/xDec"));
  EXPECT_EQ(b->pScrollPos(), 0);
  EXPECT_EQ(scrolls("sbArrows"), 0);
  driver.click(centre("sbArrows/xInc"));
  EXPECT_EQ(b->pScrollPos(), 5);
  EXPECT_EQ(scrolls("sbArrows"), 1);
  b->pScrollPos(100);
  driver.click(centre("sbArrows/xInc"));
  EXPECT_EQ(scrolls("sbArrows"), 1);
  EXPECT_TRUE(reached("Click").empty());
  // Held, the arrow repeats after 600 ms.
  driver.press(centre("sbArrows/xDec"));
  // 700 ms holds three steps of 5: at the press, at 600 and at 680, which take 100 down to 85.
  driver.advance(700);
  driver.release(centre("sbArrows/xDec"));
  EXPECT_EQ(b->pScrollPos(), 100 - 5 * 3);
}

// A marker's y is the track's start, plus its share of the travel, plus half the thumb: 16 + 90 +
// 10 = 116 for 50 of 100. It therefore meets the thumb's centre once the bar itself stands at 50.
TEST_F(ScrollTest, MarkersStandLevelWithTheThumbsCentre) {
  startScene(R"({"name":"sbMarked","symbol":"MarkedBar"})");
  auto* b = bar("sbMarked");
  driver.settle();
  EXPECT_FALSE(driver.find("sbMarked/xMarker_0")->visible());
  EXPECT_FALSE(driver.find("sbMarked/xMarker_0")->mouseEnabled());
  b->pMarkerList(std::vector<double>{50});
  driver.settle();
  EXPECT_TRUE(driver.find("sbMarked/xMarker_0")->visible());
  EXPECT_FALSE(driver.find("sbMarked/xMarker_1")->visible());
  EXPECT_EQ(driver.find("sbMarked/xMarker_0")->y(), 16 + 90 + 10);
  b->pScrollPos(50);
  driver.settle();
  EXPECT_EQ(driver.find("sbMarked/xThumb")->y() + 10, driver.find("sbMarked/xMarker_0")->y());
}

TEST_F(ScrollTest, ABarScrollsItsContentThroughTheScrollRectangle) {
  startScene(kVBar + R"(,{"name":"mcText","type":"clip","x":20,"children":[
                 {"type":"shape","path":"M0 0 H100 V500 H0 Z","fill":"#cccccc"}]})");
  auto* b = bar();
  // Giving the bar its content also sets the size: a height of 500 less the window of 200 leaves
  // 300. The position then becomes the top of the content's scroll rectangle.
  b->pContent(Handle(driver.find("mcText")));
  EXPECT_EQ(b->pScrollSize(), 300);
  b->pScrollPos(120);
  driver.settle();
  EXPECT_EQ(driver.find("mcText")->scrollRect(), (Rect{0, 120, 100, 200}));
}

// The bar stands at x 184 of a base 200 wide, so showing it narrows the window to 184. Content 150
// high in a window of 100 leaves 50 to scroll; content 80 high needs no bar and gets the full 200.
TEST_F(ScrollTest, AViewShowsItsVerticalBarOnlyForTallContent) {
  startScene(
      R"({"name":"svTall","symbol":"ListView"},{"name":"svShort","symbol":"ShortView","y":300})");
  auto* tall = wrapper<cScrollView>("svTall");
  EXPECT_EQ(tall->pViewSize(), (Point{184, 100}));
  EXPECT_TRUE(driver.find("svTall/xVScrollBar")->visible());
  EXPECT_EQ(tall->pScrollSize(), (Point{0, 50}));
  EXPECT_EQ(driver.find("svTall/xVScrollBar")->height(), 100);
  EXPECT_EQ(driver.find("svTall/xView")->scrollRect(), (Rect{0, 0, 184, 100}));

  auto* shortView = wrapper<cScrollView>("svShort");
  EXPECT_EQ(shortView->pViewSize(), (Point{200, 100}));
  EXPECT_FALSE(driver.find("svShort/xVScrollBar")->visible());
  EXPECT_EQ(shortView->pScrollSize(), (Point{0, 0}));

  // "On" keeps the bar's room even for short content; the bar itself stays hidden.
  shortView->pScrollPolicy(cScrollView::ScrollPolicy_On);
  driver.settle();
  EXPECT_EQ(shortView->pViewSize(), (Point{184, 100}));
  EXPECT_FALSE(driver.find("svShort/xVScrollBar")->visible());
}

// The click lies below the thumb and pages by 20, which the view takes over as the top of its
// window. The event is heard once at the bar and once at the view.
TEST_F(ScrollTest, ABarsScrollMovesTheViewsWindowAndTravelsOn) {
  startScene(R"({"name":"svTall","symbol":"ListView"})");
  driver.click(inside("svTall/xVScrollBar", 8, 90));
  EXPECT_EQ(wrapper<cScrollView>("svTall")->pScrollPos(), (Point{0, 20}));
  EXPECT_EQ(driver.find("svTall/xView")->scrollRect(), (Rect{0, 20, 184, 100}));
  EXPECT_EQ(scrolls("xVScrollBar"), 1);
  EXPECT_EQ(scrolls("svTall"), 1);
  wrapper<cScrollView>("svTall")->pScrollPos({0, 50});
  driver.settle();
  EXPECT_EQ(driver.find("svTall/xView")->scrollRect(), (Rect{0, 50, 184, 100}));
}

TEST_F(ScrollTest, NewContentMovesIntoTheViewAndTheOldKeepsItsWrapper) {
  startScene(
      R"({"name":"svTall","symbol":"ListView"},{"name":"mcList","symbol":"Short80","x":500})");
  auto* view = wrapper<cScrollView>("svTall");
  // Kept as a raw pointer across the swap: the content is given back through it later, so the view
  // must leave this wrapper alive.
  cObject* old = cSys::fGetObject(driver.find("svTall/xView/mcContent").get());
  ASSERT_NE(old, nullptr);
  view->pContent(Handle(driver.find("mcList")));
  driver.settle();
  EXPECT_EQ(driver.find("mcList")->parent(), driver.find("svTall/xView").get());
  EXPECT_EQ(driver.find("mcList")->x(), 0);
  EXPECT_FALSE(driver.find("svTall/xVScrollBar")->visible());
  EXPECT_EQ(view->pViewSize(), (Point{200, 100}));
  // The old content left the tree with its wrapper kept, for adding again later.
  view->pContent(Handle(old));
  driver.settle();
  EXPECT_EQ(cSys::fGetObject(driver.find("svTall/xView/mcContent").get()), old);
  EXPECT_TRUE(driver.find("svTall/xVScrollBar")->visible());
}

// BareView has mcContent but no xView, so there is no clip to put content in and setting it
// throws. FAIL returns from the test when nothing was thrown.
TEST_F(ScrollTest, ContentCanOnlyBeSetThroughAView) {
  startScene(R"({"name":"svBare","symbol":"BareView"})");
  try {
    wrapper<cScrollView>("svBare")->pContent(Handle());
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "cScrollView.pContent no xView");
  }
}

// The stretch moves from the view into its base: 100 at a scale of 2 becomes a base 200 high, with
// the view's own scale back at 1. The content of 150 now fits, so the bar goes away and the window
// gets the full width.
TEST_F(ScrollTest, AStretchedViewBakesItsScaleIntoTheBaseAndTheBar) {
  startScene(R"({"name":"svTall","symbol":"ListView","scaleY":2})");
  auto* view = wrapper<cScrollView>("svTall");
  EXPECT_EQ(view->pScaleY(), 1);
  EXPECT_EQ(driver.find("svTall/xBase")->height(), 200);
  EXPECT_EQ(view->pViewSize(), (Point{200, 200}));
  EXPECT_FALSE(driver.find("svTall/xVScrollBar")->visible());
}
