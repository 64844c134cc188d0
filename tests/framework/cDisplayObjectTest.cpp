// Display wrappers: scale snapping, deferred rendering, pointer input by enabled state, cursor,
// geometry properties, hit tests and stacking.
#include "cDisplayObject.h"

#include "Runtime.h"
#include "Scene.h"
#include "cMovieClip.h"

namespace {
// A clip that counts its renderings; "Grow" widens it twice in one handling step, "Same" sets
// its width to what it is; with mResetScale, fRender puts a stretched clip back to scale 1.
class RenderProbe : public cMovieClip {
 public:
  using cMovieClip::cMovieClip;
  // Counts each entry into fRender, including the first one after creation, so the tests compare
  // totals and not differences.
  int mRenders = 0;
  bool mResetScale = false;

  bool fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override {
    if (vSignal == "Grow") {
      // The second call reads the width that the first one set, so the two add up: 100 becomes
      // 110, then 120. Both changes belong to one handling step and may cost only one rendering.
      pW(pW() + 10);
      pW(pW() + 10);
      return false;
    }
    if (vSignal == "Same") {
      pW(pW());
      pScale(pScale());
      return false;
    }
    return cMovieClip::fOnSignal(vTarget, vSignal, vData);
  }

 protected:
  void fRender() override {
    ++mRenders;
    // The reset is itself a change and so raises one more rendering. That one finds the scale at 1
    // and changes nothing, which ends the chain.
    if (mResetScale && pScaleX() != 1) pScaleX(1);
  }
};

class cProbeModule : public cModule {
 public:
  // A test selects this module by passing the same text as the class in start().
  static inline const std::string ClassName = "cProbeModule";
  using cModule::cModule;
  static cObject* fCreate(const ElementPtr& e) {
    // Only the element named "mcProbe" becomes a probe; the others get what cModule would give
    // them.
    if (e->name() == "mcProbe") return new RenderProbe(e);
    return cModule::fCreate(e);
  }
};

class cDisplayObjectTest : public SceneTest {
 protected:
  cDisplayObjectTest() { cSys::fAddDefinition<cProbeModule>(); }
};
}  // namespace

TEST_F(cDisplayObjectTest, ScalesWithinHalfAHundredthOfOneSnapToExactlyOne) {
  // Each axis is judged by itself: 0.9951 is 0.0049 away from 1 and snaps, 0.994 is 0.006 away and
  // stays. In mcB only x is off, and it keeps its 1.006.
  struct Case {
    const char* name;
    double sx, sy, wantX, wantY;
  } cases[] = {
      {"mcA", 1.004, 0.996, 1, 1},
      {"mcB", 1.006, 1, 1.006, 1},
      {"mcC", 1, 0.994, 1, 0.994},
      {"mcD", 0.9951, 1.0049, 1, 1},
      {"mcE", 2, 2, 2, 2},
      // No wrapper, no snapping: the artwork's scale stays.
      {"xF", 1.004, 0.996, 1.004, 0.996},
  };
  std::string children;
  for (const auto& c : cases)
    children += std::string(children.empty() ? "" : ",") + R"({"name":")" + c.name +
                R"(","symbol":"Box","scaleX":)" + std::to_string(c.sx) + R"(,"scaleY":)" +
                std::to_string(c.sy) + "}";
  start(children, kBoxSymbol);
  for (const auto& c : cases) {
    auto e = driver.find(c.name);
    EXPECT_EQ(e->scaleX(), c.wantX) << c.name;
    EXPECT_EQ(e->scaleY(), c.wantY) << c.name;
  }
}

TEST_F(cDisplayObjectTest, ChangesInOneHandlingStepRenderOnceAndAChangeInsideRenderDrawsAgain) {
  start(R"({"name":"mcProbe","symbol":"Box"})", kBoxSymbol, "cProbeModule");
  auto* probe = wrapper<RenderProbe>("mcProbe");
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->mRenders, 1) << "every wrapper renders once after it is built";

  // Drops the signals of the start, so that the count below covers the "Grow" step alone.
  driver.signals().clear();
  cSys::fDispatch(probe, "Grow");
  driver.settle();
  EXPECT_EQ(probe->mRenders, 2);
  EXPECT_EQ(count("mcProbe:Render"), 1);
  EXPECT_DOUBLE_EQ(probe->pW(), 120);

  cSys::fDispatch(probe, "Same");
  driver.settle();
  EXPECT_EQ(probe->mRenders, 2) << "setting a value to itself raises no Render";

  probe->mResetScale = true;
  // The width goes from 120 to 140, a scale of 1.4. Rendering 3 sets the scale back to 1, and that
  // change brings rendering 4.
  cSys::fDispatch(probe, "Grow");
  driver.settle();
  EXPECT_EQ(probe->mRenders, 4) << "the reset inside fRender must draw again";
  EXPECT_EQ(probe->pScaleX(), 1);
}

TEST_F(cDisplayObjectTest, PointerInputIsOnOnlyWhileEnabledAndMouseEnabled) {
  start(
      R"({"name":"mcA","symbol":"Box"},{"name":"mcOff","symbol":"Box","x":200,"mouseEnabled":false})",
      kBoxSymbol);
  auto* a = wrapper<cDisplayObject>("mcA");
  auto peer = a->pPeer();
  EXPECT_TRUE(a->pMouseEnabled());
  a->pEnabled(false);
  EXPECT_FALSE(peer->mouseEnabled());
  // Both counts of mcA:Click below start from here, so the 1 at the end belongs to the second
  // click alone.
  driver.signals().clear();
  driver.click("mcA");
  EXPECT_EQ(count("mcA:Click"), 0) << "a disabled wrapper takes no pointer input";

  // Set while the wrapper is disabled, the value is only remembered; enabling then applies it, and
  // the element's input stays off.
  a->pMouseEnabled(false);
  a->pEnabled(true);
  EXPECT_FALSE(peer->mouseEnabled()) << "enabling restores the input as last set";
  a->pMouseEnabled(true);
  EXPECT_TRUE(peer->mouseEnabled());
  driver.click("mcA");
  EXPECT_EQ(count("mcA:Click"), 1);

  auto* off = wrapper<cDisplayObject>("mcOff");
  EXPECT_FALSE(off->pMouseEnabled()) << "taken from the element at creation";
  // Going through disabled and back must not switch on input that the element had off from the
  // start.
  off->pEnabled(false);
  off->pEnabled(true);
  EXPECT_FALSE(off->pPeer()->mouseEnabled());
}

TEST_F(cDisplayObjectTest, PrefixAndSuffixAreEmptyForAnUnnamedElementOnly) {
  auto root = start(R"({"symbol":"Box"},{"name":"pbQuit","symbol":"Box"})", kBoxSymbol);
  auto* unnamed = new cMovieClip(root->childAt(0));  // owned by the runtime from here on
  EXPECT_EQ(unnamed->pPrefix(), std::nullopt);
  EXPECT_EQ(unnamed->pSuffix(), std::nullopt);
  auto* quit = wrapper<cDisplayObject>("pbQuit");
  EXPECT_EQ(quit->pPrefix(), std::optional<std::string>("pbQuit"));
  // The whole name is the prefix here. The suffix is an empty string, which differs from the
  // nullopt of an element without a name.
  EXPECT_EQ(quit->pSuffix(), std::optional<std::string>(""));
}

TEST_F(cDisplayObjectTest, HitTestsUseThePointerWithoutAPointAndTheShapeWhenAsked) {
  start(R"({"name":"mcTri","x":100,"y":100,"children":[)"
        R"({"type":"shape","path":"M0 0 H100 V100 Z","fill":"#000000"}],"type":"clip"})");
  auto* tri = wrapper<cDisplayObject>("mcTri");
  // The triangle covers the local points with y not above x. The pointer is at local (90, 10),
  // inside it; the next position, local (10, 90), is only in the bounding box.
  driver.moveTo({190, 110});
  EXPECT_TRUE(tri->fHitTestPos());
  EXPECT_TRUE(tri->fHitTestPos(std::nullopt, true));
  driver.moveTo({110, 190});
  EXPECT_TRUE(tri->fHitTestPos()) << "inside the bounding box";
  EXPECT_FALSE(tri->fHitTestPos(std::nullopt, true)) << "off the drawn triangle";
  // A given point replaces the pointer, which is still inside the box. It is not in the clip's own
  // coordinates, where (50, 50) would hit; (150, 120) below is local (50, 20).
  EXPECT_FALSE(tri->fHitTestPos(Point{50, 50}));
  EXPECT_TRUE(tri->fHitTestPos(Point{150, 120}, true));
}

TEST_F(cDisplayObjectTest, RaiseToTopCoversTheListedSiblingsAndIgnoresAMissingParent) {
  start(R"({"name":"mcA","symbol":"Box"},{"name":"mcB","symbol":"Box"},)"
        R"({"name":"mcC","symbol":"Box"},{"name":"mcD","symbol":"Box"})",
        kBoxSymbol);
  auto* a = wrapper<cMovieClip>("mcA");
  auto* b = wrapper<cMovieClip>("mcB");
  auto* c = wrapper<cMovieClip>("mcC");
  auto* d = wrapper<cMovieClip>("mcD");
  // From A B C D the order becomes B C A D: mcA goes just above the highest listed sibling and
  // stays below mcD, which is not listed.
  a->fRaiseToTop(std::vector<cMovieClip*>{b, c});
  EXPECT_EQ(a->pIndex(), 2);
  EXPECT_GT(a->pIndex(), b->pIndex());
  EXPECT_GT(a->pIndex(), c->pIndex());
  d->fRaiseToTop({a});
  EXPECT_EQ(d->pIndex(), 3) << "already above the list: stays";
  // Without a list the element goes above all its siblings, giving B C D A.
  a->fRaiseToTop();
  EXPECT_EQ(a->pIndex(), 3);
  a->pIndex(0);
  EXPECT_EQ(a->pIndex(), 0);

  auto* root = dynamic_cast<cSprite*>(cSys::fGetObject(driver.find("mcA")->parent()));
  // b is still used below, so its wrapper has to outlive the removal from the parent.
  root->fRemoveChild("mcB", true);
  EXPECT_FALSE(b->pParent());
  EXPECT_EQ(b->pIndex(), -1);
  b->fRaiseToTop();
  // mcA still has a parent while mcB has none; the call must leave mcB as it is.
  b->fRaiseToTop({a});
  EXPECT_EQ(b->pIndex(), -1);
}

TEST_F(cDisplayObjectTest, ParentIsTheWrapperWhenThereIsOneElseTheElement) {
  start(R"({"name":"mcA","type":"clip","children":[{"name":"mcIn","symbol":"Box"}]},)"
        R"({"name":"xHolder","type":"clip","children":[{"name":"mcBare","symbol":"Box"}]})",
        kBoxSymbol);
  Handle p = wrapper<cDisplayObject>("mcIn")->pParent();
  EXPECT_EQ(p.as<cMovieClip>(), wrapper<cMovieClip>("mcA"));
  Handle bare = wrapper<cDisplayObject>("mcBare")->pParent();
  ASSERT_TRUE(bare);
  // xHolder has no wrapper, yet the handle is not empty: it holds the bare element. Code that
  // needs a wrapper must therefore check the result of as<>(), not just the handle.
  EXPECT_EQ(bare.wrapper(), nullptr);
  EXPECT_EQ(bare.element(), driver.find("xHolder"));
  EXPECT_EQ(bare.as<cMovieClip>(), nullptr);
}

TEST_F(cDisplayObjectTest, GeometryAndColourPropertiesReachTheElement) {
  start(R"({"name":"mcA","symbol":"Box","x":100,"y":50,"scaleX":2,"scaleY":2})", kBoxSymbol);
  auto* a = wrapper<cDisplayObject>("mcA");
  driver.moveTo({120, 70});
  // Position and scale are both undone: (120 - 100) / 2 = 10 and (70 - 50) / 2 = 10.
  // fLocalToGlobal goes the other way.
  EXPECT_EQ(a->pMousePos(), (Point{10, 10}));
  EXPECT_EQ(a->fLocalToGlobal({10, 10}), (Point{120, 70}));
  EXPECT_EQ(a->pBounds(), (Rect{100, 50, 200, 200}));
  // Setting the bounds changes scale and position: the box is 100 by 100, so a size of 50 by 100
  // means scales of 0.5 and 1.
  a->pBounds({10, 20, 50, 100});
  EXPECT_EQ(a->pScale(), (Point{0.5, 1}));
  EXPECT_EQ(a->pPos(), (Point{10, 20}));

  ColorTransform half;
  half.alphaMultiplier = 0.5;
  a->pColorTransform(half);
  // The tint sets the colour multipliers to 0 and puts the bytes of 0x336699 into the offsets, so
  // nothing of the artwork's own colours remains.
  a->pColor(0x336699);
  ColorTransform t = a->pPeer()->colorTransform();
  EXPECT_EQ(t.redMultiplier + t.greenMultiplier + t.blueMultiplier, 0);
  EXPECT_EQ(t.redOffset, 0x33);
  EXPECT_EQ(t.greenOffset, 0x66);
  EXPECT_EQ(t.blueOffset, 0x99);
  EXPECT_EQ(t.alphaMultiplier, 0.5) << "a tint leaves the opacity alone";

  // A negative brightness darkens through the multipliers alone: 1 - 0.25 = 0.75, with offsets of
  // 0. The opacity of 0.5 set before is lost.
  a->pBrightness(-0.25);
  t = a->pPeer()->colorTransform();
  EXPECT_EQ(t.redMultiplier, 0.75);
  EXPECT_EQ(t.blueOffset, 0);
  EXPECT_EQ(t.alphaMultiplier, 1) << "a fresh transform";
  // A value above 1 counts as full white: multiplier 0 and an offset of 255, not 3 times that.
  a->pBrightness(3);
  t = a->pPeer()->colorTransform();
  EXPECT_EQ(t.greenMultiplier, 0);
  EXPECT_EQ(t.greenOffset, 255);
}

TEST_F(cDisplayObjectTest, TransitionsMoveTheNumericProperties) {
  start(R"({"name":"mcA","symbol":"Box"})", kBoxSymbol);
  auto* a = wrapper<cDisplayObject>("mcA");
  // The arguments are elapsed time, duration, start value and end value; the last is the end
  // itself, not the change. Halfway from 1 to 3 this gives 1 + 2 * 50 / 100 = 2.
  Easing linear = [](double t, double d, double b, double e) { return b + (e - b) * t / d; };
  for (const char* p : {"pX", "pY", "pAlpha", "pRotation", "pScaleX", "pScaleY", "pW", "pH"})
    EXPECT_TRUE(a->fSetNumber(p, 0.5)) << p;
  EXPECT_FALSE(a->fSetNumber("pNothing", 1));
  cSys::fStartTransit(nullptr, "", a, "pScaleX", linear, 1, 3, 100);
  cSys::fStartTransit(nullptr, "", a, "pX", linear, 0, 40, 100);
  driver.advance(50);
  EXPECT_NEAR(a->pScaleX(), 2, 0.2);
  // The total of 110 is past the duration of 100. The values must stop exactly at their ends;
  // running on, the scale would reach 3.2.
  driver.advance(60);
  EXPECT_EQ(a->pScaleX(), 3);
  EXPECT_EQ(a->pX(), 40);
}

TEST_F(cDisplayObjectTest, TheElementUnderThePointerSetsTheCursorItsAncestorsLeaveIt) {
  // Cursors are artwork of a loaded module, as the menu's are under every activity.
  driver.startModule(moduleText("", R"("Arrow":{"type":"shape","path":"M0 0 H4 V4 Z"},)"
                                    R"("UI_CursorArrow":{"type":"cursor","symbol":"Arrow"},)"
                                    R"("UI_CursorHand":{"type":"cursor","symbol":"Arrow"})"),
                     "", "Cursors");
  driver.writeModule("Test",
                     moduleText(R"({"name":"mcA","type":"clip","children":[)"
                                R"({"type":"shape","path":"M0 0 H300 V300 H0 Z","fill":"#000000"},)"
                                R"({"name":"mcIn","symbol":"Box","x":100,"y":100}]})",
                                kBoxSymbol));
  cSys::fStartModule("", "Test", cBase::StartAs_Gosub);
  driver.settle();
  auto* a = wrapper<cDisplayObject>("mcA");
  EXPECT_EQ(a->pCursor(), Definition{cBase::UI_CursorArrow});
  a->pCursor(cSys::fGetDefinition(cBase::UI_CursorHand));
  // This point is on mcA's own shape but outside mcIn, which covers 100 to 200 on both axes, so
  // mcA's hand applies.
  driver.moveTo({20, 20});
  EXPECT_EQ(driver.runtime().cursor(), Definition{cBase::UI_CursorHand});
  // mcA's shape covers this point as well, but mcIn is above it and still has the default arrow,
  // so the hand must not show.
  driver.moveTo({150, 150});
  EXPECT_EQ(driver.runtime().cursor(), Definition{cBase::UI_CursorArrow})
      << "mcIn is under the pointer; mcA sees the move with mcIn as target";
}
