// Each option is its own question: "mcCorrect_<key>" pops its picture out of a green glow,
// and "mcAnswer_<key>" turns the card into a gold star once it is answered.
#include "CheckPartBuilder.h"

#include <cmath>
#include <numbers>

#include "Art.h"
#include "ArtPieces.h"
#include "TextFit.h"
#include "Theme.h"

// The right card shown after the last wrong try: the picture with its word, a blue ring that
// pulses and a hand that points at it; no green and no star, which only a found answer earns.
std::string CheckPartBuilder::shownPicture(ModuleFile& m, const CourseWord& w, double vSize) {
  std::string name = "Picture_Shown_" + w.key;
  m.addPicture(name, mPictures.emoji(w.emoji, static_cast<int>(vSize)), vSize);
  return name;
}

Json CheckPartBuilder::reveal(ModuleFile& m, const CourseWord& w, const ArtPieces::Card& c) {
  const int frames = 36;
  // Smaller than on the option, so that the word fits under it inside the ring.
  const double size = 110;
  std::string card = "Shown_" + w.key;
  double capH = Art::lineHeight(TextFit::size(w.text, c.w - 8, 28, 16));
  m.symbol(card) = Art::clip(
      1, {Art::shape(Art::roundRect(0, 6, c.w, c.h, 24), Art::darker(Theme::White, 0.3)),
          Art::shape(Art::roundRect(0, 0, c.w, c.h, 24), Theme::White),
          Art::at(Art::use(shownPicture(m, w, size)), (c.w - size) / 2, 12),
          Art::at(Art::text(w.text, c.w - 8, capH,
                            {TextFit::size(w.text, c.w - 8, 28, 16), Theme::Ink, true, "center"}),
                  4, 12 + size + (c.h - 24 - size - capH) / 2)});
  if (!m.has("Ring_Shown"))
    m.symbol("Ring_Shown") =
        Art::clip(1, {Art::outline(Art::roundRect(0, 0, c.w + 24, c.h + 24, 34), Theme::Sky, 10)});
  if (!m.has("Picture_Point")) m.addPicture("Picture_Point", mPictures.emoji("👇", 80), 80);
  Json::Array kids = {Art::at(Art::use(card), c.x, c.y)};
  for (auto& r : Art::popIn("Ring_Shown", c.x - 12, c.y - 12, c.w + 24, c.h + 24, frames))
    kids.push_back(r);
  // The hand bobs above the card, in the gap over the top row or between the rows.
  for (int f = 1; f <= frames; ++f) {
    double bob = 10 * std::abs(std::sin(f * std::numbers::pi / 9));
    kids.push_back(
        Art::at(Art::span(Art::use("Picture_Point"), f, f), c.x + (c.w - 80) / 2, c.y - 62 - bob));
  }
  return Art::clipOnce(frames, std::move(kids));
}

Json CheckPartBuilder::build(Context& p) {
  ModuleFile& m = *p.module;
  const double size = Theme::PictureSize;
  bool captions = p.index % 2 == 1;
  double cw = 200, ch = captions ? 230 : 200;
  auto cards = ArtPieces::optionGrid(static_cast<int>(p.words.size()), cw, ch, 120);
  Json::Array kids;
  for (std::size_t i = 0; i < p.words.size(); ++i) {
    const CourseWord& w = p.words[i];
    const ArtPieces::Card& c = cards[i];
    Art::ButtonLook look;
    look.width = cw;
    look.height = ch;
    look.face = Theme::White;
    look.selected = Theme::Mint;
    look.selectable = true;
    look.caption = Theme::Ink;
    look.picture = picture(m, w);
    look.pictureSize = size;
    look.captionBelow = captions;
    look.text = captions ? w.text : "";
    look.fontSize = TextFit::size(w.text, cw - 8, 28, 16);
    look.selectedWrong = true;
    kids.push_back(Art::named(Art::at(Art::button(m, look), c.x, c.y), "rbOption_" + w.key));
    // Done, found or shown: the picture rests faded on a plain card, with no prize on it; the
    // prize for a found one is its green burst and the score board's stars.
    Json::Array marker = {Art::shape(Art::roundRect(0, 0, cw, ch, 24), Theme::Straw)};
    Json faded = Art::at(Art::use(picture(m, w)), (cw - size) / 2, (ch - size) / 2);
    faded["alpha"] = 0.4;
    marker.push_back(faded);
    // Shown by the find once the question is answered; the unscored find has none.
    Json answered =
        Art::named(Art::at(Art::clip(1, std::move(marker)), c.x, c.y), "mcAnswer_" + w.key);
    answered["visible"] = false;
    if (p.type != "CheckNoLimit") kids.push_back(answered);
    Json::Array burst = ArtPieces::feedback(m, "Right_" + std::to_string(i), {c}, true, 24);
    for (auto& b : Art::popIn(picture(m, w), c.x + (cw - size) / 2,
                              c.y + (captions ? 12 : (ch - size) / 2), size, size, 24, 1))
      burst.push_back(b);
    kids.push_back(Art::named(Art::clipOnce(24, std::move(burst)), "mcCorrect_" + w.key));
    // The unscored find never loses a question, so it has no answer to reveal.
    if (p.type != "CheckNoLimit") kids.push_back(Art::named(reveal(m, w, c), "mcWrong_" + w.key));
    kids.push_back(Art::named(ArtPieces::questionBanner("Find the " + w.text + ".", cards[0].y),
                              "mcQuestion_" + w.key));
    sound(p, "Question", w.key, "Find the " + w.text + ".");
    sound(p, "TryAgain", w.key, "That is the " + w.text + ". Try again!");
  }
  kids.push_back(ArtPieces::questionButton(m, mPictures, cards[0].y));
  Json count =
      Art::named(Art::text("4", 40, 30, {34, Theme::Ink, true, "center"}), "tfQuestionCount");
  count["visible"] = false;
  kids.push_back(count);
  if (p.type != "CheckNoLimit") kids.push_back(ArtPieces::scoreboard(m));
  return Art::clip(1, std::move(kids));
}
