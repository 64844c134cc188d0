// The pictures stand in a row above the row of their words; the question clips are silent
// clips as long as the spoken question that plays beside them.
#include "TwoTurnPartBuilder.h"

#include "Art.h"
#include "ArtPieces.h"
#include "TextFit.h"
#include "Theme.h"

Json TwoTurnPartBuilder::build(Context& p) {
  ModuleFile& m = *p.module;
  const double pw = 190, ph = 190, ww = 190, wh = 90;
  auto pictures = ArtPieces::optionGrid(static_cast<int>(p.words.size()), pw, ph, 120);
  for (auto& c : pictures) c.y = 150;
  Json::Array kids;
  for (std::size_t i = 0; i < p.words.size(); ++i) {
    const CourseWord& w = p.words[i];
    const ArtPieces::Card& c = pictures[i];
    kids.push_back(
        Art::named(Art::at(pictureCard(m, w, pw, ph, false), c.x, c.y), "cbOption_" + w.key));
  }
  // The words in another order than the pictures, so that a word is not found under its
  // picture.
  for (std::size_t i = 0; i < p.words.size(); ++i) {
    const CourseWord& w = p.words[(i + 1) % p.words.size()];
    const ArtPieces::Card& c = pictures[i];
    Art::ButtonLook look;
    look.width = ww;
    look.height = wh;
    look.face = Theme::Cream;
    look.selected = Theme::Mint;
    look.selectable = true;
    look.caption = Theme::Ink;
    look.text = w.text;
    look.fontSize = TextFit::size(w.text, ww - 12, 40, 18);
    kids.push_back(Art::named(Art::at(Art::button(m, look), c.x, 430), "cbOption2_" + w.key));
  }
  for (std::size_t i = 0; i < p.words.size(); ++i) {
    const CourseWord& w = p.words[i];
    const ArtPieces::Card& c = pictures[i];
    ArtPieces::Card word{0, 430, ww, wh};
    for (std::size_t k = 0; k < p.words.size(); ++k)
      if (p.words[(k + 1) % p.words.size()].key == w.key) word.x = pictures[k].x;
    // The question clips are heard, not seen: each lasts as long as its spoken question.
    kids.push_back(Art::named(Art::clipOnce(40, {}), "mcQuestion_" + w.key));
    kids.push_back(Art::named(Art::clipOnce(40, {}), "mcQuestion2_" + w.key));
    sound(p, "Question", w.key, "Find the " + w.text + ".");
    sound(p, "Question2", w.key, "Now find the word " + w.text + ".");
    kids.push_back(Art::named(ArtPieces::feedbackClip(m, "Right_" + w.key, {c}, true, 20),
                              "mcCorrect_" + w.key));
    kids.push_back(Art::named(ArtPieces::feedbackClip(m, "Wrong_" + w.key, {c}, false, 20),
                              "mcWrong_" + w.key));
    kids.push_back(Art::named(ArtPieces::feedbackClip(m, "Right2_" + w.key, {word}, true, 20),
                              "mcCorrect2_" + w.key));
    kids.push_back(Art::named(ArtPieces::feedbackClip(m, "Wrong2_" + w.key, {word}, false, 20),
                              "mcWrong2_" + w.key));
  }
  kids.push_back(ArtPieces::scoreboard(m));
  return Art::clip(1, std::move(kids));
}
