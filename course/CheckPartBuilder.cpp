// Each option is its own question: "mcCorrect_<key>" pops its picture out of a green glow,
// and "mcAnswer_<key>" turns the card into a gold star once it is answered.
#include "CheckPartBuilder.h"

#include "Art.h"
#include "ArtPieces.h"
#include "TextFit.h"
#include "Theme.h"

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
    kids.push_back(Art::named(Art::at(Art::button(m, look), c.x, c.y), "rbOption_" + w.key));
    Json::Array marker = {Art::shape(Art::roundRect(0, 0, cw, ch, 24), Theme::Straw),
                          Art::shape(Art::star(cw / 2, ch / 2, 70, 30), Theme::Gold)};
    kids.push_back(
        Art::named(Art::at(Art::clip(1, std::move(marker)), c.x, c.y), "mcAnswer_" + w.key));
    Json::Array burst = ArtPieces::feedback(m, "Right_" + std::to_string(i), {c}, true, 24);
    for (auto& b : Art::popIn(picture(m, w), c.x + (cw - size) / 2,
                              c.y + (captions ? 12 : (ch - size) / 2), size, size, 24, 1))
      burst.push_back(b);
    kids.push_back(Art::named(Art::clipOnce(24, std::move(burst)), "mcCorrect_" + w.key));
    sound(p, "Question", w.key, "Find the " + w.text + ".");
    sound(p, "Wrong", w.key, "Oh, no. Look for the " + w.text + " next time.");
    sound(p, "TryAgain", w.key, "That is the " + w.text + ". Try again!");
  }
  Json count =
      Art::named(Art::text("4", 40, 30, {34, Theme::Ink, true, "center"}), "tfQuestionCount");
  count["visible"] = false;
  kids.push_back(count);
  kids.push_back(ArtPieces::scoreboard(m));
  return Art::clip(1, std::move(kids));
}
