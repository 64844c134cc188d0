// The pairs are the options taken two by two in an order of their own; a wrong pair shows
// where its two pictures were.
#include "ComboPartBuilder.h"

#include <random>

#include "Art.h"
#include "ArtPieces.h"
#include "CourseRandom.h"
#include "Theme.h"

// Lays out one selectable button and one wrong-try clip per word on a shared grid, then cuts a
// shuffled list of word indexes into pairs. Each pair adds its right and wrong clips, its banner
// and its spoken question. The word keys in the element names tie a question to its two buttons.
Json ComboPartBuilder::build(Context& p) {
  ModuleFile& m = *p.module;
  double cw = 190, ch = 190;
  auto cards = ArtPieces::optionGrid(static_cast<int>(p.words.size()), cw, ch, 120);
  Json::Array kids;
  for (std::size_t i = 0; i < p.words.size(); ++i) {
    const CourseWord& w = p.words[i];
    Art::ButtonLook look;
    look.width = cw;
    look.height = ch;
    look.face = Theme::White;
    look.selected = Theme::Lemon;
    look.selectable = true;
    look.picture = picture(m, w);
    look.pictureSize = Theme::PictureSize;
    kids.push_back(
        Art::named(Art::at(Art::button(m, look), cards[i].x, cards[i].y), "cbOption_" + w.key));
    kids.push_back(
        Art::named(ArtPieces::feedbackClip(m, "Wrong_" + std::to_string(i), {cards[i]}, false, 16),
                   "mcTryAgain_" + w.key));
  }
  std::mt19937 random(CourseRandom::seedOf(p.activity->id + "pairs"));
  std::vector<std::size_t> order(p.words.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  CourseRandom::shuffle(order, random);
  // With an odd count the last index gets no question and stays a wrong option: the order 3, 0, 4,
  // 1, 2 asks for 3 with 0, then 4 with 1. Testing i + 1 also keeps an empty list out, where
  // size() - 1 would wrap.
  for (std::size_t i = 0; i + 1 < order.size(); i += 2) {
    std::size_t a = order[i], b = order[i + 1];
    const CourseWord &wa = p.words[a], &wb = p.words[b];
    // Keys hold only letters and digits, so the underscore splits the pair cleanly: "cat_dog".
    std::string q = wa.key + "_" + wb.key;
    std::string pair = std::to_string(a) + "_" + std::to_string(b);
    kids.push_back(
        Art::named(ArtPieces::feedbackClip(m, "Right_" + pair, {cards[a], cards[b]}, true, 20),
                   "mcCorrect_" + q));
    kids.push_back(Art::named(ArtPieces::shownClip(m, {cards[a], cards[b]}, 20), "mcWrong_" + q));
    const std::string asked = "Find the " + wa.text + " and the " + wb.text + ".";
    kids.push_back(Art::named(ArtPieces::questionBanner(asked, cards[0].y), "mcQuestion_" + q));
    sound(p, "Question", q, asked);
  }
  kids.push_back(ArtPieces::questionButton(m, mPictures, cards[0].y));
  kids.push_back(ArtPieces::scoreboard(m));
  return Art::clip(1, std::move(kids));
}
