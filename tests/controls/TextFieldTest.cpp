// Text fields and clickable text: enabling, fitting height, caret positions, segments from
// lists, patterns and mark pairs, and their colours under the pointer.
#include <functional>
#include <regex>

#include "ControlScene.h"
#include "cClickableText.h"
#include "cTextField.h"

namespace {
// kInk repeats the #333333 that textElement writes, so the two must change together. kRed and
// kBlue are what a clickable text shows under the pointer and when pressed, if no other colours
// are given.
constexpr unsigned kInk = 0x333333;
constexpr unsigned kRed = 0xFF0000;
constexpr unsigned kBlue = 0x0000FF;

// vText goes into the JSON as it stands, so it must not hold a quote or a backslash. vExtra comes
// last, so a key it repeats replaces the earlier one: tfRoomy gives height 80 after the standard
// 40 and is expected to be 80 high.
std::string textElement(const std::string& vName, const std::string& vText,
                        const std::string& vExtra = "") {
  return R"({"name":")" + vName + R"(","type":"text","text":")" + vText +
         R"(","x":20,"y":20,"width":500,"height":40,"style":{"font":"DejaVu Sans","size":20,)" +
         R"("color":"#333333"})" + (vExtra.empty() ? "" : "," + vExtra) + "}";
}

class TextFieldTest : public ControlScene {
 protected:
  // The stage point at the middle of character vIndex of the text at vPath.
  Point onChar(const std::string& vPath, int vIndex) {
    auto e = driver.find(vPath);
    auto r = e->charBoundaries(vIndex);
    EXPECT_TRUE(r.has_value()) << vIndex;
    return e->localToGlobal({r->x + r->width / 2, r->y + r->height / 2});
  }
  unsigned colourOf(const std::string& vPath, int vBegin, int vEnd) {
    return wrapper<cTextField>(vPath)->fGetTextColor(vBegin, vEnd);
  }
  // Clear of a field placed by textElement, which covers 20 to 520 in x and 20 to 60 in y, so
  // moving here leaves the text.
  const Point kAway{900, 700};
};
}  // namespace

// Disabling switches both flags off but remembers what they were. Enabling gives tfInput_name its
// flags back and does not make tfShown selectable, which it was not before.
TEST_F(TextFieldTest, DisablingSwitchesEditingAndSelectionOffAndEnablingRestoresThem) {
  start(textElement("tfInput_name", "Ann", R"("input":true,"selectable":true)") + "," +
        textElement("tfShown", "Hello", R"("selectable":false,"y":100)"));
  auto* input = wrapper<cTextField>("tfInput_name");
  auto e = driver.find("tfInput_name");
  EXPECT_EQ(input->pType(), "input");
  input->pEnabled(false);
  EXPECT_FALSE(e->editable());
  EXPECT_FALSE(e->selectable());
  input->pEnabled(true);
  EXPECT_TRUE(e->editable());
  EXPECT_TRUE(e->selectable());

  auto* shown = wrapper<cTextField>("tfShown");
  EXPECT_EQ(shown->pType(), "dynamic");
  shown->pEnabled(false);
  shown->pEnabled(true);
  EXPECT_FALSE(driver.find("tfShown")->editable());
  EXPECT_FALSE(driver.find("tfShown")->selectable());
  // Selectable set while disabled takes effect once enabled.
  shown->pEnabled(false);
  shown->pSelectable(true);
  EXPECT_FALSE(driver.find("tfShown")->selectable());
  shown->pEnabled(true);
  EXPECT_TRUE(driver.find("tfShown")->selectable());
}

// The expected height comes from the measured text and not from a fixed number, so the test holds
// whatever the font measures. tfRoomy shows that a field with room to spare is left as it is.
TEST_F(TextFieldTest, AFieldShorterThanItsTextGrowsToTheTextAndFour) {
  start(R"({"name":"tfLow","type":"text","text":"Tall","width":200,"height":10,
            "style":{"font":"DejaVu Sans","size":20}})"
        "," +
        textElement("tfRoomy", "Fits", R"("height":80,"y":100)"));
  auto low = driver.find("tfLow");
  EXPECT_GT(low->textHeight(), 10);
  EXPECT_DOUBLE_EQ(low->height(), low->textHeight() + 4);
  EXPECT_DOUBLE_EQ(driver.find("tfRoomy")->height(), 80);
}

TEST_F(TextFieldTest, TextSetLaterKeepsTheArtworksStyle) {
  start(textElement("tfCaption", "Hello"));
  auto* f = wrapper<cTextField>("tfCaption");
  f->pText("Goodbye");
  EXPECT_EQ(f->fGetTextColor(), kInk);
  EXPECT_EQ(f->fGetTextFormat().size, 20);
  f->pText(std::string());
  EXPECT_EQ(f->pText(), "");
}

// A point near a character's left edge puts the caret before it and one near the right edge after
// it, so character 1 gives 1 or 2. fGetTextBoundaries counts its end in: 0 to 2 reaches the right
// edge of character 2, unlike a segment, whose end lies one past its last character.
TEST_F(TextFieldTest, TheCaretGoesBeforeOrAfterTheCharacterUnderThePoint) {
  start(textElement("tfCaret", "abc"));
  auto* f = wrapper<cTextField>("tfCaret");
  auto b = *f->fGetCharBoundaries(1);
  EXPECT_EQ(f->fGetCaretIndexAtPos({b.x + 1, b.y + b.height / 2}), 1);
  EXPECT_EQ(f->fGetCaretIndexAtPos({b.x + b.width - 1, b.y + b.height / 2}), 2);
  auto last = *f->fGetCharBoundaries(2);
  // Right of the line's end: after its last character; left of its start: before the first.
  EXPECT_EQ(f->fGetCaretIndexAtPos({last.x + last.width + 100, last.y + 2}), 3);
  EXPECT_EQ(f->fGetCaretIndexAtPos({0.5, last.y + 2}), 0);
  auto box = f->fGetTextBoundaries(0, 2);
  ASSERT_TRUE(box.has_value());
  EXPECT_DOUBLE_EQ(box->x + box->width, last.x + last.width);
}

// Without a list the whole text is one segment, 0 to 10 for the ten characters. The steps run in
// order, each from the pointer state the last one left; after the release the pointer is still on
// the text, so red returns and not the ink.
TEST_F(TextFieldTest, ADefaultClickableTextLightsUpWholeUnderThePointer) {
  start(textElement("ctAll", "Play again"));
  auto* ct = wrapper<cClickableText>("ctAll");
  ASSERT_EQ(ct->pSegmentList().size(), 1u);
  EXPECT_EQ(ct->pSegmentList()[0], (cClickableText::Segment{0, 10}));
  const Point on = onChar("ctAll", 3);
  struct Step {
    const char* what;
    std::function<void()> act;
    unsigned colour;
  } steps[] = {
      {"hovered", [&] { driver.moveTo(on); }, kRed},
      {"pressed", [&] { driver.press(on); }, kBlue},
      {"released", [&] { driver.release(on); }, kRed},
      {"left", [&] { driver.moveTo(kAway); }, kInk},
      {"back", [&] { driver.moveTo(on); }, kRed},
  };
  for (const auto& s : steps) {
    s.act();
    EXPECT_EQ(colourOf("ctAll", 0, 10), s.colour) << s.what;
  }
  EXPECT_EQ(reached("Click"), (std::vector<std::string>{"ctAll:Click"}));
  EXPECT_EQ(ct->pSegmentN(), 0);
  EXPECT_EQ(ct->pSegmentText(), "Play again");
  EXPECT_EQ(cSys::fGetDefinition(cBase::UI_CursorHand), driver.runtime().cursor());
}

// Segments are counted in the text after its marks are gone. The d of dog is character 14 as
// written, and three marks before it drop out, so its segment starts at 11 and ends at 14, one
// past the g.
TEST_F(TextFieldTest, MarkPairsBecomeSegmentsAndLeaveTheText) {
  start(textElement("ctPick", "Tap [cat] or [dog]"));
  auto* ct = wrapper<cClickableText>("ctPick");
  ct->pSegmentList(std::string("[]"));
  EXPECT_EQ(ct->pText(), "Tap cat or dog");
  EXPECT_EQ(ct->pSegmentList(), (std::vector<cClickableText::Segment>{{4, 7}, {11, 14}}));
  driver.moveTo(onChar("ctPick", 5));
  EXPECT_EQ(colourOf("ctPick", 4, 7), kRed);
  EXPECT_EQ(colourOf("ctPick", 11, 14), kInk);
  EXPECT_EQ(colourOf("ctPick", 0, 4), kInk);
  // From one segment straight to the other.
  driver.moveTo(onChar("ctPick", 12));
  EXPECT_EQ(colourOf("ctPick", 4, 7), kInk);
  EXPECT_EQ(colourOf("ctPick", 11, 14), kRed);
  driver.click(onChar("ctPick", 12));
  EXPECT_EQ(reached("Click"), (std::vector<std::string>{"ctPick:Click"}));
  EXPECT_EQ(ct->pSegmentText(), "dog");
}

TEST_F(TextFieldTest, AClickOutsideEverySegmentStopsAtTheText) {
  start(textElement("ctPick", "Tap [cat] or [dog]"));
  wrapper<cClickableText>("ctPick")->pSegmentList(std::string("[]"));
  driver.click(onChar("ctPick", 1));
  driver.click(onChar("ctPick", 9));
  EXPECT_TRUE(reached("Click").empty());
  // Pressed on a segment, released on another: no click either.
  driver.press(onChar("ctPick", 5));
  driver.release(onChar("ctPick", 12));
  EXPECT_TRUE(reached("Click").empty());
}

// A lone mark makes no segment and stays in the text. The empty list also replaces the segment
// that covered the whole text, so the click reaches nothing.
TEST_F(TextFieldTest, MarksWithoutTheirPartnerLeaveTheTextAsItIs) {
  start(textElement("ctOdd", "Tap [cat or dog"));
  auto* ct = wrapper<cClickableText>("ctOdd");
  ct->pSegmentList(std::string("[]"));
  EXPECT_EQ(ct->pText(), "Tap [cat or dog");
  EXPECT_TRUE(ct->pSegmentList().empty());
  driver.click(onChar("ctOdd", 5));
  EXPECT_TRUE(reached("Click").empty());
}

// The first word is six bytes long but four characters, so tea starts at 5. The segment's text
// comes back with its bytes as they were written.
TEST_F(TextFieldTest, SegmentsCountWhatAReaderSeesAsCharacters) {
  // "é" written as e and a combining accent is one character.
  start(textElement("ctWord", "[cafe\xCC\x81] [tea]"));
  auto* ct = wrapper<cClickableText>("ctWord");
  ct->pSegmentList(std::string("[]"));
  EXPECT_EQ(ct->pSegmentList(), (std::vector<cClickableText::Segment>{{0, 4}, {5, 8}}));
  EXPECT_EQ(ct->fGetSegmentText(0), "cafe\xCC\x81");
  EXPECT_EQ(ct->fGetSegmentText(1), "tea");
}

// The second argument chooses between a segment for every match and one for the first match alone.
// The text itself is not changed, unlike with mark pairs.
TEST_F(TextFieldTest, APatternMakesASegmentOfEachMatch) {
  start(textElement("ctRe", "red, green, blue"));
  auto* ct = wrapper<cClickableText>("ctRe");
  ct->pSegmentList(std::regex("[a-z]+"), true);
  EXPECT_EQ(ct->pSegmentList(), (std::vector<cClickableText::Segment>{{0, 3}, {5, 10}, {12, 16}}));
  EXPECT_EQ(ct->pText(), "red, green, blue");
  ct->pSegmentList(std::regex("[a-z]+"), false);
  EXPECT_EQ(ct->pSegmentList(), (std::vector<cClickableText::Segment>{{0, 3}}));
}

// The hover coloured 18 characters, and taking out four marks leaves 14. The red has to go before
// the ranges change, or it would stay on text outside the new segments. The pointer has not moved
// since, so no segment is current.
TEST_F(TextFieldTest, NewSegmentsRestoreTheHighlightedOneFirst) {
  start(textElement("ctAll", "Tap [cat] or [dog]"));
  auto* ct = wrapper<cClickableText>("ctAll");
  driver.moveTo(onChar("ctAll", 2));
  EXPECT_EQ(colourOf("ctAll", 0, 18), kRed);
  ct->pSegmentList(std::string("[]"));
  EXPECT_EQ(colourOf("ctAll", 0, 14), kInk);
  EXPECT_EQ(ct->pSegmentN(), -1);
}

// Colouring a segment must not flatten the formatting: after the pointer leaves, the markup has to
// equal what was saved before the hover, bold included.
TEST_F(TextFieldTest, FormattedTextGetsItsMarkupBack) {
  start(R"({"name":"ctRich","type":"text","html":"<b>Bold</b> and plain","x":20,"y":20,
            "width":500,"height":40,"style":{"font":"DejaVu Sans","size":20,"color":"#333333"}})");
  auto* ct = wrapper<cClickableText>("ctRich");
  const std::string before = ct->pHtmlText();
  driver.moveTo(onChar("ctRich", 1));
  EXPECT_EQ(colourOf("ctRich", 0, 4), kRed);
  driver.moveTo(kAway);
  EXPECT_EQ(ct->pHtmlText(), before);
  EXPECT_EQ(ct->fGetTextFormat(0, 4).bold, true);
}

TEST_F(TextFieldTest, OtherColoursCanBeGiven) {
  start(textElement("ctAll", "Go"));
  auto* ct = wrapper<cClickableText>("ctAll");
  ct->pOverColor(0x00AA00);
  ct->pDownColor(0xAA00AA);
  driver.moveTo(onChar("ctAll", 0));
  EXPECT_EQ(colourOf("ctAll", 0, 2), 0x00AA00u);
  driver.press(onChar("ctAll", 0));
  EXPECT_EQ(colourOf("ctAll", 0, 2), 0xAA00AAu);
  driver.release(onChar("ctAll", 0));
}
