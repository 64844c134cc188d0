// Carousel: the ellipse layout at 90 degrees, angles and speeds modulo 360, and the spin.
#include <cmath>

#include "ControlScene.h"
#include "cCarousel.h"
#include "cSprite.h"

namespace {
// Lays items out around a 400 by 200 base and checks where they stand, how large they are and how
// the angle moves on with the clock. The fixture creates the items on the root clip, moves them
// into the carousel's container and settles, so that the layout is done before a test reads it.
// From then on items are found by their path inside the container, and driver.advance makes the
// spin tick.
const std::string kCarouselSymbols = R"(
    "Base400":{"type":"clip","children":[
      {"type":"shape","path":"M0 0 H400 V200 H0 Z","fill":"#eeeeff"}]},
    "Turntable":{"type":"clip","children":[{"name":"xBase","symbol":"Base400"}]}
)";

class CarouselTest : public ControlScene {
 protected:
  // The items must be looked up at the root here, as they enter the container only through
  // fAddChild. Zero items is a valid count.
  cCarousel* startWithItems(int vItems) {
    std::string children = R"({"name":"crTurn","symbol":"Turntable","x":50,"y":50})";
    for (int i = 0; i < vItems; ++i)
      children += R"(,{"name":"mcItem_)" + std::to_string(i) + R"(","symbol":"Box","x":600})";
    start(children, kCarouselSymbols);
    auto* c = wrapper<cCarousel>("crTurn");
    for (int i = 0; i < vItems; ++i)
      c->pContainer()->fAddChild(Handle(driver.find("mcItem_" + std::to_string(i))));
    driver.settle();
    return c;
  }
  ElementPtr item(int i) { return driver.find("crTurn/xContainer/mcItem_" + std::to_string(i)); }
};
}  // namespace

TEST_F(CarouselTest, FourItemsAtNinetyDegreesStandFrontLeftBackRight) {
  auto* c = startWithItems(4);
  EXPECT_EQ(c->pAngle(), 90u);
  // The container is the last child, so the items are drawn over the base.
  EXPECT_EQ(driver.find("crTurn")->childAt(driver.find("crTurn")->numChildren() - 1)->name(),
            "xContainer");
  // Item i stands at 90 + i * 90 degrees, its centre at (200 + 150 cos, 100 + 50 sin) and its
  // scale 0.75 + 0.25 sin. Item 1 at 180 degrees has its centre at (50, 100) and is 75 wide, so x
  // is 50 - 37.5 = 12.5.
  struct Case {
    double scale, x, y;
  } cases[] = {{1, 150, 100}, {0.75, 12.5, 62.5}, {0.5, 175, 25}, {0.75, 312.5, 62.5}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(item(i)->scaleX(), cases[i].scale, 1e-9) << i;
    EXPECT_NEAR(item(i)->scaleY(), cases[i].scale, 1e-9) << i;
    EXPECT_NEAR(item(i)->x(), cases[i].x, 1e-9) << i;
    EXPECT_NEAR(item(i)->y(), cases[i].y, 1e-9) << i;
  }
  // The stacking order stays as the items were added.
  EXPECT_EQ(driver.find("crTurn/xContainer")->childAt(0)->name(), "mcItem_0");
}

TEST_F(CarouselTest, AnEmptyCarouselDrawsNothing) {
  auto* c = startWithItems(0);
  c->pAngle(10);
  EXPECT_NO_THROW(driver.settle());
  EXPECT_EQ(c->pContainer()->pNumChildren(), 0);
}

TEST_F(CarouselTest, AnglesAndSpeedsAreTakenModulo360) {
  auto* c = startWithItems(1);
  c->pAngle(725);
  EXPECT_EQ(c->pAngle(), 5u);
  // Negative angles come back in the range from 0: -30 + 360 = 330. Speeds keep their sign
  // instead, as it gives the direction.
  c->pAngle(-30);
  EXPECT_EQ(c->pAngle(), 330u);
  c->pSpeed(370);
  EXPECT_EQ(c->pSpeed(), 10);
  c->pSpeed(-370);
  EXPECT_EQ(c->pSpeed(), -10);
  c->pSpeed(0);
}

TEST_F(CarouselTest, ASpinTurnsBySpeedEveryFiftyMillisecondsAndRedraws) {
  auto* c = startWithItems(4);
  c->pSpeed(30);
  driver.advance(49);
  EXPECT_EQ(c->pAngle(), 90u);
  driver.advance(1);
  EXPECT_EQ(c->pAngle(), 120u);
  driver.advance(100);
  // 100 ms hold two more ticks of 30 degrees: 120 + 60.
  EXPECT_EQ(c->pAngle(), 180u);
  // Item 0 is now at the left, at three quarters of its size.
  EXPECT_NEAR(item(0)->scaleX(), 0.75, 1e-9);
  EXPECT_LT(item(0)->x(), 20);
  c->pSpeed(0);
  driver.advance(500);
  EXPECT_EQ(c->pAngle(), 180u);
}

TEST_F(CarouselTest, ABackwardSpinWrapsFromZero) {
  auto* c = startWithItems(2);
  c->pAngle(0);
  c->pSpeed(-10);
  driver.advance(50);
  EXPECT_EQ(c->pAngle(), 350u);
  c->pSpeed(0);
}

TEST_F(CarouselTest, RemovingAnItemLaysTheOthersOutAgain) {
  auto* c = startWithItems(2);
  // Two items stand 180 degrees apart, so the second is at 270, the back, at half size.
  EXPECT_NEAR(item(1)->scaleX(), 0.5, 1e-9);
  c->pContainer()->fRemoveChild(Handle(item(1)));
  driver.settle();
  EXPECT_NEAR(item(0)->scaleX(), 1, 1e-9);
  EXPECT_EQ(c->pContainer()->pNumChildren(), 1);
}

TEST_F(CarouselTest, AStretchedCarouselBakesItsScaleIntoTheBase) {
  start(R"({"name":"crTurn","symbol":"Turntable","scaleX":0.5})", kCarouselSymbols);
  auto* c = wrapper<cCarousel>("crTurn");
  EXPECT_EQ(c->pScaleX(), 1);
  EXPECT_EQ(driver.find("crTurn/xBase")->width(), 200);
}
