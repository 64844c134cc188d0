// Text elements on pango: character geometry, lines, formats per range, the HTML subset,
// characters as a reader counts them, and the limits on typing.
#include <gtest/gtest.h>

#include "BackendScene.h"
#include "Graphemes.h"
#include "HtmlText.h"

namespace {

// Builds a scene with one text element named t from JSON, then asks it for geometry, formats and
// text, or drives it with clicks and keys through the scene's driver. Character boxes are in the
// element's own coordinates, so a click at a character is first turned into global ones. Character
// indices start at 0, and the end of a range is exclusive.
ElementPtr textScene(BackendScene& s) {
  return s.find("t");
}

// The extra part lands after the style object, still inside the element, so it is either empty or
// starts with a comma.
std::string field(const std::string& extra) {
  return R"([{"name": "t", "type": "text", "width": 120, "height": 30, "style": {"size": 20})" +
         extra + "}]";
}

TEST(Text, CharacterBoxesAndTheCharacterAtAPoint) {
  BackendScene s(field(R"(, "text": "Wiki")"));
  auto t = textScene(s);
  auto w = t->charBoundaries(0), i = t->charBoundaries(1), k = t->charBoundaries(2);
  ASSERT_TRUE(w && i && k);
  EXPECT_NEAR(w->x, 2, 0.5) << "the gutter";
  EXPECT_GT(w->width, i->width);
  EXPECT_NEAR(i->x, w->x + w->width, 0.5);
  EXPECT_GT(w->height, 18);
  EXPECT_FALSE(t->charBoundaries(4));
  EXPECT_FALSE(t->charBoundaries(-1));
  Point mid{k->x + k->width / 2, k->y + k->height / 2};
  EXPECT_EQ(t->charIndexAtPoint(mid), 2);
  EXPECT_EQ(t->charIndexAtPoint({110, mid.y}), -1) << "right of the text";
  EXPECT_EQ(t->charIndexAtPoint({mid.x, 29}), -1) << "below the line";
  EXPECT_NEAR(t->textHeight(), 23, 2);
  // The text width leaves out the left gutter, hence the right edge of the last character less 2.
  EXPECT_NEAR(t->textWidth(), k->x + k->width + t->charBoundaries(3)->width - 2, 1);
}

TEST(Text, WrappedLinesAndTheirMetrics) {
  BackendScene s(
      field(R"(, "text": "one two three four five", "wordWrap": true, "multiline": true)"));
  auto t = textScene(s);
  ASSERT_GT(t->numLines(), 1);
  // The sum matches the text length only if the spaces at the line breaks are counted in a line
  // too.
  int total = 0;
  for (int l = 0; l < t->numLines(); ++l) total += t->lineLength(l);
  EXPECT_EQ(total, t->textLength());
  EXPECT_EQ(t->lineOffset(0), 0);
  int second = t->lineOffset(1);
  EXPECT_EQ(t->lineIndexOfChar(second), 1);
  EXPECT_EQ(t->lineIndexOfChar(second - 1), 0);
  LineMetrics m = t->lineMetrics(1);
  EXPECT_NEAR(m.height, 23, 2);
  EXPECT_GT(m.ascent, m.descent);
  EXPECT_NEAR(t->charBoundaries(second)->y, 2 + t->lineMetrics(0).height, 0.5);
  // 116 is the box's width of 120 less a gutter of 2 on each side.
  EXPECT_LE(t->textWidth(), 116);

  // The box grows, the text keeps its size.
  t->setHeight(t->textHeight() + 4);
  EXPECT_DOUBLE_EQ(t->scaleY(), 1);
  EXPECT_NEAR(t->height(), t->textHeight() + 4, 1e-9);
}

TEST(Text, HtmlFormatsPerRange) {
  BackendScene s(field(""));
  auto t = textScene(s);
  std::string html =
      "<p align='center'><font color='#ff0000' size='30'>Hi</font> <b>there</b>&amp;<br>x</p>";
  t->setHtmlText(html);
  EXPECT_EQ(t->text(), "Hi there&\nx");
  EXPECT_EQ(t->htmlText(), html) << "read back as given";
  // "Hi" is the range 0 to 2, the space has index 2 and "there" is 3 to 8.
  TextFormat hi = t->textFormat(0, 2);
  EXPECT_EQ(hi.color, 0xFF0000u);
  EXPECT_EQ(hi.size, 30.0);
  EXPECT_EQ(hi.bold, false);
  EXPECT_EQ(t->textFormat(3, 8).bold, true);
  // The markup gives no size for this part, so the 20 of the element's style holds.
  EXPECT_EQ(t->textFormat(3, 8).size, 20.0);
  EXPECT_EQ(t->textFormat(-1, -1).align, "center");
  EXPECT_FALSE(t->textFormat(0, 8).color) << "mixed colours read open";

  TextFormat blue;
  blue.color = 0x0000FF;
  // Only the colour is set, and it splits the bold run: 3 to 5 turns blue, 5 to 8 stays black.
  // From here the HTML can no longer be the string that was passed in, as it has to carry the new
  // colour.
  t->setTextFormat(blue, 3, 5);
  EXPECT_EQ(t->textFormat(3, 5).color, 0x0000FFu);
  EXPECT_EQ(t->textFormat(5, 8).color, 0x000000u);
  // What is written reads back the same.
  auto again = HtmlText::parse(t->htmlText(), t->defaultTextFormat());
  EXPECT_EQ(again.text, t->text());
  EXPECT_EQ(again.runs.get(3, 5).color, 0x0000FFu);
  EXPECT_EQ(again.runs.get(0, 2).size, 30.0);
  EXPECT_EQ(again.runs.get(6, 8).bold, true);

  // Plain text carries no markup: its HTML is itself.
  t->setText("a < b");
  EXPECT_EQ(t->htmlText(), "a &lt; b");
  t->setTextColor(0x00FF00);
  EXPECT_EQ(t->textFormat(0, 5).color, 0x00FF00u);
}

TEST(Text, CharactersAreWhatAReaderCounts) {
  struct Case {
    const char* text;
    int count;
  } cases[] = {
      {"cat", 3}, {"e\xCC\x81t\xC3\xA9", 3}, {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD!", 2}, {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(Graphemes(c.text).count(), c.count) << c.text;
  BackendScene s(field(R"(, "text": "e\u0301a")"));
  // These are three code points, but the e and its combining accent count as one character, so
  // index 1 is the a.
  EXPECT_EQ(textScene(s)->textLength(), 2);
  EXPECT_TRUE(textScene(s)->charBoundaries(1));
}

TEST(Text, APressPutsTheCaretAtTheCharacterPressed) {
  BackendScene s(field(R"(, "input": true, "text": "Wiki")"));
  auto t = textScene(s);
  auto k = t->charBoundaries(2);
  ASSERT_TRUE(k);
  // One pixel inside the left edge of character 2 puts the caret before it, so the X lands between
  // "Wi" and "ki".
  s.driver.click(t->localToGlobal({k->x + 1, k->y + k->height / 2}));
  EXPECT_EQ(t->caretIndex(), 2);
  s.driver.type("X");
  EXPECT_EQ(t->text(), "WiXki");
  s.driver.click(t->localToGlobal({115, 15}));  // past the last character
  s.driver.type("!");
  EXPECT_EQ(t->text(), "WiXki!");
}

TEST(Text, TypingKeepsTheLimits) {
  BackendScene s(field(R"(, "input": true, "maxChars": 4, "restrict": "0-9")"));
  auto t = textScene(s);
  s.driver.click(s.driver.centerOf(t));
  // The letters are dropped by the restriction; 1 to 4 fill the four places and the 5 is refused.
  s.driver.type("a1b2c3d4e5");
  EXPECT_EQ(t->text(), "1234");
  // Left takes the caret from 4 to 3; Backspace then removes the "3" before it and leaves the
  // caret at 2.
  s.driver.key("Left");
  s.driver.key("Backspace");
  EXPECT_EQ(t->text(), "124");
  EXPECT_EQ(t->caretIndex(), 2);
  t->setSelection(0, 3);
  s.driver.type("9");
  EXPECT_EQ(t->text(), "9");
  // A leading ^ inverts the set: the 7 is refused now, while the 9 already in the field stays.
  t->setRestrict("^0-9");
  s.driver.type("x7y");
  EXPECT_EQ(t->text(), "9xy");
  t->setDisplayAsPassword(true);
  ASSERT_TRUE(t->charBoundaries(2));
  EXPECT_EQ(t->text(), "9xy") << "masking changes only the look";
}

}  // namespace
