// Buttons: state frames under real pointer input, captions, scale baking, repeating push
// buttons, hot spots, check boxes and radio groups.
#include <cmath>
#include <functional>

#include "ControlScene.h"
#include "cCheckBox.h"
#include "cHotSpot.h"
#include "cPushButton.h"
#include "cRadioButton.h"

namespace {
// Drives buttons with simulated pointer input and a clock that moves only as the tests ask, then
// checks what they show and what they signal. A test builds its scene with start, fetches the
// typed wrapper by element name and acts through driver or the wrapper. Results come from two
// sides: the element tree gives frames, sizes and captions, while gReached and gClickTimes give
// the signals that travelled up to the module. Those two logs are global and gather over a whole
// test, so later counts include earlier clicks unless the test clears them.
class ButtonTest : public ControlScene {
 protected:
  int frameOf(const std::string& vPath) { return driver.find(vPath)->currentFrame(); }
  // A Btn8 at (100, 100) ends at (200, 140), so this point is well clear of it.
  const Point kAway{900, 700};
};
}  // namespace

// Frames 1 to 4 stand for up, over, pressed and disabled, and selection adds 4: selected and
// pressed is 3 + 4 = 7. Disabled wins over a press that is still held.
TEST_F(ButtonTest, TheStateFrameFollowsThePointerThePressAndTheSelection) {
  start(R"({"name":"pbA","symbol":"Btn8","x":100,"y":100})");
  auto* b = wrapper<cPushButton>("pbA");
  ASSERT_NE(b, nullptr);
  const Point on = centre("pbA");
  struct Step {
    const char* what;
    std::function<void()> act;
    int frame;
  } steps[] = {
      {"built", [] {}, 1},
      {"over", [&] { driver.moveTo(on); }, 2},
      {"pressed", [&] { driver.press(on); }, 3},
      {"held off it", [&] { driver.moveTo(kAway); }, 1},
      {"held back on it", [&] { driver.moveTo(on); }, 3},
      {"released", [&] { driver.release(on); }, 2},
      {"left", [&] { driver.moveTo(kAway); }, 1},
      {"selected", [&] { b->pSelected(true), driver.settle(); }, 5},
      {"selected, over", [&] { driver.moveTo(on); }, 6},
      {"selected, pressed", [&] { driver.press(on); }, 7},
      {"selected, disabled", [&] { b->pEnabled(false), driver.settle(); }, 8},
      {"selected, disabled, released", [&] { driver.release(on); }, 8},
      {"disabled", [&] { b->pSelected(false), driver.settle(); }, 4},
      {"disabled, pressed", [&] { driver.press(on); }, 4},
      {"enabled again, under the pointer",
       [&] {
         // Ends the press left by the step before. Going away and back gives the enabled button a
         // fresh pointer entry, which shows frame 2.
         driver.release(on);
         b->pEnabled(true);
         driver.moveTo(kAway);
         driver.moveTo(on);
       },
       2},
  };
  for (const auto& s : steps) {
    s.act();
    EXPECT_EQ(frameOf("pbA"), s.frame) << s.what;
  }
}

TEST_F(ButtonTest, ADisabledButtonTakesNoPointerInput) {
  start(R"({"name":"pbA","symbol":"Btn8","x":100,"y":100})");
  wrapper<cPushButton>("pbA")->pEnabled(false);
  driver.settle();
  driver.click(centre("pbA"));
  EXPECT_TRUE(reached("Click").empty());
  // The click was aimed at the button's centre, yet a disabled button does not count as the object
  // under the pointer.
  EXPECT_EQ(cSys::pOver(), nullptr);
}

TEST_F(ButtonTest, TheStateShowsOnTheIconOrTheBaseWhenTheyHaveFrames) {
  start(R"({"name":"pbCap","symbol":"Cap","x":10,"y":10})");
  driver.moveTo(centre("pbCap"));
  // Only xBase has eight frames in this symbol, so the over state goes there and the button's own
  // clip stays on frame 1.
  EXPECT_EQ(driver.find("pbCap/xBase")->currentFrame(), 2);
  EXPECT_EQ(driver.find("pbCap")->currentFrame(), 1);
}

// With an underscore the caption is what follows it; without one, only the two-letter prefix is
// dropped.
TEST_F(ButtonTest, AQuestionMarkCaptionBecomesTheSuffixOrTheNameLessItsPrefix) {
  start(R"({"name":"pbForm_SignIn","symbol":"Cap"},{"name":"pbQuit","symbol":"Cap","y":50})");
  EXPECT_EQ(wrapper<cPushButton>("pbForm_SignIn")->pText(), "SignIn");
  EXPECT_EQ(wrapper<cPushButton>("pbQuit")->pText(), "Quit");
}

TEST_F(ButtonTest, TheBaseFitsTheCaptionByItsAlignment) {
  start(
      R"({"name":"pbLeft_Hello","symbol":"Cap"},{"name":"pbMid_Hello","symbol":"CapCentre","y":50})");
  auto text = driver.find("pbLeft_Hello/xText");
  // The caption's offset of 5, its text plus 4 for the field, and 1 at the right edge.
  EXPECT_DOUBLE_EQ(driver.find("pbLeft_Hello/xBase")->width(), text->textWidth() + 5 + 4 + 1);
  auto mid = driver.find("pbMid_Hello/xText");
  // A centred caption keeps its offset of 6 on both sides, hence 2 * 6, plus the same 4 for the
  // field.
  EXPECT_DOUBLE_EQ(driver.find("pbMid_Hello/xBase")->width(), mid->textWidth() + 2 * 6 + 4);
  // The left caption fills the base less its offset; the centred one is centred vertically.
  EXPECT_DOUBLE_EQ(text->width(), driver.find("pbLeft_Hello/xBase")->width() - 5 - 1);
  // The base is 30 high. The result is rounded down to a whole pixel: a field 21 high would give
  // 4.5 and stand at 4.
  EXPECT_DOUBLE_EQ(mid->y(), std::floor((30 - mid->height()) / 2));
}

TEST_F(ButtonTest, AStretchedButtonEndsAtScaleOneWithAWiderBase) {
  start(R"({"name":"pbCap_X","symbol":"Cap","scaleX":2,"y":50})");
  auto* b = wrapper<cPushButton>("pbCap_X");
  // The scene asks for a scaleX of 2; the wrapper moves it into the width of the base and resets
  // its own scale.
  EXPECT_EQ(b->pScaleX(), 1);
  EXPECT_EQ(b->pScaleY(), 1);
  auto text = driver.find("pbCap_X/xText");
  // Stretched artwork keeps its base: the base takes the stretch, the caption fills it unstretched.
  EXPECT_DOUBLE_EQ(driver.find("pbCap_X/xBase")->width(), 2 * 60);
  // 120 less the offset of 5 and the edge of 1 leaves 114.
  EXPECT_DOUBLE_EQ(text->width(), 2 * 60 - 5 - 1);
  EXPECT_EQ(text->scaleX(), 1);
}

TEST_F(ButtonTest, AHeldRepeatButtonClicksAtThePressThenAfterTheDelayEveryInterval) {
  start(R"({"name":"pbRepeat","symbol":"Btn8","x":100,"y":100})");
  auto* b = wrapper<cPushButton>("pbRepeat");
  b->pRepeatDelay(600);
  // Click times are compared relative to this moment, so it must be read before the press.
  const double t0 = driver.runtime().clock().now();
  driver.press(centre("pbRepeat"));
  driver.advance(950);
  driver.release(centre("pbRepeat"));
  std::vector<double> at;
  for (double t : gClickTimes) at.push_back(t - t0);
  // One click per press: the release adds none.
  EXPECT_EQ(at, (std::vector<double>{0, 600, 680, 760, 840, 920}));
  gClickTimes.clear();
  // Longer than delay and interval together, so a repeat that outlived the release would show up
  // here.
  driver.advance(1000);
  EXPECT_TRUE(gClickTimes.empty());
}

TEST_F(ButtonTest, ARepeatButtonPausesOffItAndGoesOnAtOnceWhenThePointerComesBack) {
  start(R"({"name":"pbRepeat","symbol":"Btn8","x":100,"y":100})");
  wrapper<cPushButton>("pbRepeat")->pRepeatDelay(600);
  const double t0 = driver.runtime().clock().now();
  driver.press(centre("pbRepeat"));
  driver.advance(650);  // 0, 600
  driver.moveTo(kAway);
  driver.advance(500);  // none while off it
  driver.moveTo(centre("pbRepeat"));
  driver.advance(170);  // at once, then one interval later twice
  driver.release(centre("pbRepeat"));
  std::vector<double> at;
  for (double t : gClickTimes) at.push_back(t - t0);
  // The pointer returns at 650 + 500 = 1150, which clicks without a new delay. Two intervals of 80
  // follow, and the release at 1320 comes before a third.
  EXPECT_EQ(at, (std::vector<double>{0, 600, 1150, 1230, 1310}));
}

TEST_F(ButtonTest, APressThatBeganElsewhereDoesNotStartTheRepeat) {
  start(R"({"name":"pbRepeat","symbol":"Btn8","x":100,"y":100},
           {"name":"mcElse","symbol":"Box","x":400,"y":100})");
  wrapper<cPushButton>("pbRepeat")->pRepeatDelay(600);
  driver.press(centre("mcElse"));
  driver.moveTo(centre("pbRepeat"));
  // Well past the delay of 600, so a repeat started by merely entering with the button held would
  // have clicked.
  driver.advance(1000);
  driver.release(centre("pbRepeat"));
  EXPECT_TRUE(reached("Click").empty());
}

TEST_F(ButtonTest, APushButtonWithoutRepeatClicksOnlyAtTheRelease) {
  start(R"({"name":"pbOnce","symbol":"Btn8","x":100,"y":100})");
  driver.press(centre("pbOnce"));
  driver.advance(2000);
  EXPECT_TRUE(reached("Click").empty());
  driver.release(centre("pbOnce"));
  EXPECT_EQ(reached("Click"), (std::vector<std::string>{"pbOnce:Click"}));
  // Released off the button: no click.
  driver.press(centre("pbOnce"));
  driver.release(kAway);
  // Still the one click from before, as the log was not cleared.
  EXPECT_EQ(reached("Click").size(), 1u);
}

TEST_F(ButtonTest, AHotSpotClicksAtThePressAndOnceAPress) {
  start(R"({"name":"hsGrab","symbol":"Btn8","x":100,"y":100})");
  driver.press(centre("hsGrab"));
  EXPECT_EQ(reached("Click"), (std::vector<std::string>{"hsGrab:Click"}));
  driver.release(centre("hsGrab"));
  EXPECT_EQ(reached("Click").size(), 1u);
  // A press released elsewhere, then a fresh press: one more.
  driver.press(centre("hsGrab"));
  driver.release(kAway);
  driver.click(centre("hsGrab"));
  // One from the first press, one from the press released elsewhere and one from the last click.
  EXPECT_EQ(reached("Click").size(), 3u);
}

TEST_F(ButtonTest, ACheckBoxClicksFirstAndChangesAfter) {
  start(R"({"name":"cbSound","symbol":"Btn8","x":100,"y":100})");
  auto* c = wrapper<cCheckBox>("cbSound");
  driver.click(centre("cbSound"));
  EXPECT_TRUE(c->pSelected());
  std::vector<std::string> seen;
  // reached() returns one signal at a time and so can't show the order between two; this filter
  // keeps it.
  for (const auto& r : gReached)
    if (r == "cbSound:Click" || r == "cbSound:Change") seen.push_back(r);
  EXPECT_EQ(seen, (std::vector<std::string>{"cbSound:Click", "cbSound:Change"}));
  // Selected and still under the pointer: 2 + 4.
  EXPECT_EQ(driver.find("cbSound")->currentFrame(), 6);
  driver.click(centre("cbSound"));
  EXPECT_FALSE(c->pSelected());
  EXPECT_EQ(reached("Change").size(), 2u);
}

TEST_F(ButtonTest, ARadioGroupKeepsOneSelection) {
  start(
      R"({"name":"rbOption_0","symbol":"Btn8","x":0},{"name":"rbOption_1","symbol":"Btn8","x":120},
           {"name":"rbOption_2","symbol":"Btn8","x":240},{"name":"rbOther","symbol":"Btn8","y":200})");
  auto* r0 = wrapper<cRadioButton>("rbOption_0");
  auto* r1 = wrapper<cRadioButton>("rbOption_1");
  auto* other = wrapper<cRadioButton>("rbOther");
  // Set from code in a separate group, to show below that clicks on the options leave it alone.
  other->pSelected(true);
  EXPECT_EQ(r0->fGetGroup().size(), 3u);
  EXPECT_EQ(r0->fGetSelected(), nullptr);

  driver.click(centre("rbOption_0"));
  EXPECT_TRUE(r0->pSelected());
  // The selected button loses the hand cursor, and gets it back when another of its group is
  // chosen.
  EXPECT_EQ(r0->pCursor(), cSys::fGetDefinition(cBase::UI_CursorArrow));
  driver.click(centre("rbOption_1"));
  EXPECT_FALSE(r0->pSelected());
  EXPECT_TRUE(r1->pSelected());
  EXPECT_EQ(r1->fGetSelected(), r1);
  EXPECT_EQ(r0->pCursor(), cSys::fGetDefinition(cBase::UI_CursorHand));
  // Another group is left alone.
  EXPECT_TRUE(other->pSelected());
  // Only the clicked buttons announce a change: neither the deselected rbOption_0 nor rbOther,
  // selected from code, adds an entry.
  EXPECT_EQ(reached("Change"),
            (std::vector<std::string>{"rbOption_0:Change", "rbOption_1:Change"}));
}

TEST_F(ButtonTest, AClickOnTheSelectedRadioButtonGoesNowhere) {
  start(R"({"name":"rbOption_0","symbol":"Btn8"},{"name":"rbOption_1","symbol":"Btn8","x":120})");
  driver.click(centre("rbOption_1"));
  // Drops the signals of the click that made the selection, so only the second click is judged.
  gReached.clear();
  driver.click(centre("rbOption_1"));
  EXPECT_TRUE(reached("Click").empty());
  EXPECT_TRUE(reached("Change").empty());
  EXPECT_TRUE(wrapper<cRadioButton>("rbOption_1")->pSelected());
}
