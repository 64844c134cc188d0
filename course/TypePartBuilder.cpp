// The keypad holds the keys of every answer asked, and for numbers all ten digits, so that a
// right answer can always be typed; the typed text stands in a white box above the keys.
#include "TypePartBuilder.h"

#include <algorithm>
#include <map>
#include <set>

#include "Art.h"
#include "ArtPieces.h"
#include "Theme.h"

namespace {

constexpr double TypeKey = 84;
constexpr double TypeKeyGap = 14;

}  // namespace

std::string TypePartBuilder::answerOf(const CourseWord& vWord) {
  static const std::map<std::string, std::string> numbers = {
      {"zero", "0"}, {"one", "1"},   {"two", "2"},   {"three", "3"}, {"four", "4"}, {"five", "5"},
      {"six", "6"},  {"seven", "7"}, {"eight", "8"}, {"nine", "9"},  {"ten", "10"}};
  // Looked up before the length test, so that "three" and "seven" get their digit although they
  // have more than four letters.
  if (auto n = numbers.find(vWord.text); n != numbers.end()) return n->second;
  const std::string& w = vWord.text;
  // Capitals, spaces and accented letters fail the range test as well: "cat" is kept, while "Cat"
  // and "tiger" give an empty answer.
  if (w.size() > 4 || w.empty() ||
      !std::all_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
    return "";
  return w;
}

Json TypePartBuilder::build(Context& p) {
  ModuleFile& m = *p.module;
  const double size = Theme::PictureSize;
  // Words without an answer are dropped here. From now on the answer, not the word's key, names
  // the clips and sounds: "two" gets "mcQuestion_2".
  std::vector<std::pair<CourseWord, std::string>> asked;
  for (const auto& w : p.words)
    if (std::string a = answerOf(w); !a.empty()) asked.emplace_back(w, a);
  // The first answer decides for the whole part whether all ten digits are offered and how the
  // questions are worded. The empty test must come first, and the cast keeps isdigit within its
  // allowed range.
  bool digits = !asked.empty() && std::isdigit(static_cast<unsigned char>(asked[0].second[0]));
  // A set, so that a letter shared by several answers gets one key and the keys stand in sorted
  // order: "cat" and "cow" give a, c, o, t, w.
  std::set<std::string> keys;
  if (digits)
    for (char c = '0'; c <= '9'; ++c) keys.insert(std::string(1, c));
  for (const auto& [w, a] : asked)
    for (char c : a) keys.insert(std::string(1, c));
  Json::Array kids;
  const double px = (Theme::StageWidth - 280) / 2, py = 100;
  for (const auto& [w, a] : asked) {
    Json::Array q = {Art::shape(Art::roundRect(0, 0, 280, 230, 32), Theme::White)};
    for (auto& c : Art::popIn(picture(m, w), 65, 40, size, size, 24)) q.push_back(c);
    // The pop-in takes 24 frames; this holds the picture in the same place for the remaining
    // frames of the clip, 25 to 36.
    q.push_back(Art::span(Art::at(Art::use(picture(m, w)), 65, 40), 25, 36));
    Json clip = Art::named(Art::at(Art::clipOnce(36, std::move(q)), px, py), "mcQuestion_" + a);
    // Starts hidden, so that the questions do not all lie on top of each other at the same spot.
    clip["visible"] = false;
    kids.push_back(clip);
    const ArtPieces::Card box{px, py, 280, 230};
    kids.push_back(
        Art::named(ArtPieces::feedbackClip(m, "Typed_" + a, {box}, true, 24), "mcCorrect_" + a));
    // After a lost question the answer is shown written under the picture.
    Json::Array shown = ArtPieces::feedback(m, "Missed_" + a, {box}, false, 24);
    shown.push_back(
        Art::at(Art::text(a, 280, Art::lineHeight(44), {44, Theme::Red, true, "center"}), 0, 180));
    kids.push_back(
        Art::named(Art::at(Art::clipOnce(24, std::move(shown)), px, py), "mcWrong_" + a));
    sound(p, "Question", a,
          digits ? "Type the number " + w.text + "." : "Type the word " + w.text + ".");
  }
  // The typed answer.
  kids.push_back(Art::at(Art::shape(Art::roundRect(0, 0, 300, 76, 20), Theme::White), 362, 350));
  kids.push_back(Art::at(
      Art::named(Art::text("", 300, 76, {52, Theme::Ink, true, "center"}), "tfInput"), 362, 350));
  // The keys in rows of up to eight, then clear and enter.
  std::vector<std::string> row(keys.begin(), keys.end());
  const std::size_t perRow = 8;
  for (std::size_t i = 0; i < row.size(); ++i) {
    // Each row is centred by its own number of keys. Ten digits give a row of 8, which is 770 wide
    // and starts at x 127, and a row of 2, which is 182 wide and starts at x 421.
    const std::size_t r = i / perRow, inRow = std::min(perRow, row.size() - r * perRow);
    const double rowW =
        static_cast<double>(inRow) * TypeKey + static_cast<double>(inRow - 1) * TypeKeyGap;
    const double x =
        (Theme::StageWidth - rowW) / 2 + static_cast<double>(i % perRow) * (TypeKey + TypeKeyGap);
    Art::ButtonLook look;
    look.width = TypeKey;
    look.height = TypeKey;
    look.face = Theme::Sky;
    look.text = row[i];
    look.fontSize = 44;
    kids.push_back(Art::named(
        Art::at(Art::button(m, look), x, 450 + static_cast<double>(r) * (TypeKey + TypeKeyGap)),
        "pbInput_" + row[i]));
  }
  // Both stand to the right of the typed answer, whose box ends at x 662. At y 346 a key of 84 has
  // the same middle, 388, as the box of 76 at y 350.
  for (const auto& [name, face, mark, x] : {std::tuple{"pbInput_Clear", Theme::SoftRed, "⌫", 700.0},
                                            {"pbInput_Enter", Theme::Green, "✔", 810.0}}) {
    Art::ButtonLook look;
    look.width = TypeKey;
    look.height = TypeKey;
    look.face = face;
    look.text = mark;
    look.fontSize = 44;
    kids.push_back(Art::named(Art::at(Art::button(m, look), x, 346), name));
  }
  kids.push_back(ArtPieces::scoreboard(m));
  return Art::clip(1, std::move(kids));
}
