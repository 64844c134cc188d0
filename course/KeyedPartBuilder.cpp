// Question q asks for the word of option key[q]; the asking order is the engine's shuffle, the
// key's order one of the builder's own, seeded by the activity.
#include "KeyedPartBuilder.h"

#include <random>

#include "Art.h"
#include "ArtPieces.h"
#include "CourseRandom.h"
#include "TextFit.h"
#include "Theme.h"

Json KeyedPartBuilder::build(Context& p) {
  ModuleFile& m = *p.module;
  bool words = p.type == "Check3";
  double cw = words ? 300 : 210, ch = words ? 130 : 210;
  auto cards = ArtPieces::optionGrid(static_cast<int>(p.words.size()), cw, ch, 150);
  Json::Array kids;
  std::string letters = "abcdefghijklmnopqrstuvwxyz";
  for (std::size_t i = 0; i < p.words.size(); ++i) {
    const CourseWord& w = p.words[i];
    Art::ButtonLook look;
    look.width = cw;
    look.height = ch;
    look.face = words ? Theme::Cream : Theme::White;
    look.selected = Theme::Mint;
    look.selectable = true;
    look.selectedWrong = true;
    look.caption = Theme::Ink;
    if (words) {
      look.text = w.text;
      look.fontSize = TextFit::size(w.text, cw - 8, 44, 20);
    } else {
      look.picture = picture(m, w);
      look.pictureSize = Theme::PictureSize;
    }
    kids.push_back(Art::named(Art::at(Art::button(m, look), cards[i].x, cards[i].y),
                              "rbOption_" + std::string(1, letters[i])));
    if (!words)
      sound(p, "TryAgain", std::string(1, letters[i]), "That is the " + w.text + ". Try again!");
  }
  std::mt19937 random(CourseRandom::seedOf(p.activity->id + p.type));
  std::vector<int> order(p.words.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  CourseRandom::shuffle(order, random);
  std::string key;
  for (std::size_t q = 0; q < order.size(); ++q) {
    auto o = static_cast<std::size_t>(order[q]);
    key += letters[o];
    const CourseWord& w = p.words[o];
    std::string qs = std::to_string(q);
    // The right card drawn whole under its glow: the option stays selected under it, and a
    // selected option shows a wrong choice.
    const ArtPieces::Card& c = cards[o];
    Json::Array right = {
        Art::shape(Art::roundRect(c.x - 14, c.y - 14, c.w + 28, c.h + 34, 36), Theme::Lavender),
        Art::shape(Art::roundRect(c.x, c.y + 6, c.w, c.h, 24), Art::darker(Theme::Mint, 0.3)),
        Art::shape(Art::roundRect(c.x, c.y, c.w, c.h, 24), Theme::Mint)};
    if (words) {
      double size = TextFit::size(w.text, cw - 8, 44, 20), capH = Art::lineHeight(size);
      right.push_back(Art::at(Art::text(w.text, cw - 8, capH, {size, Theme::Ink, true, "center"}),
                              c.x + 4, c.y + (ch - capH) / 2));
    } else {
      right.push_back(Art::at(Art::use(picture(m, w)), c.x + (cw - Theme::PictureSize) / 2,
                              c.y + (ch - Theme::PictureSize) / 2));
    }
    for (auto& g : ArtPieces::feedback(m, "Right_" + std::string(1, letters[o]), {c}, true, 20))
      right.push_back(g);
    kids.push_back(Art::named(Art::clipOnce(20, std::move(right)), "mcCorrect_" + qs));
    // In the word parts the child reads the cards for the word heard: a banner would show it.
    if (words) {
      sound(p, "Question", qs, "Tap the word: " + w.text + ".");
      sound(p, "Wrong", qs, "Oh, no. The word was: " + w.text + ".");
    } else {
      kids.push_back(
          Art::named(ArtPieces::questionBanner("Where is the " + w.text + "?", cards[0].y),
                     "mcQuestion_" + qs));
      sound(p, "Question", qs, "Where is the " + w.text + "?");
      sound(p, "Wrong", qs, "Oh, no. Look for the " + w.text + " next time.");
    }
  }
  Json answers = Art::named(Art::text(key, 200, 30, {34, Theme::Ink, true, "center"}), "tfAnswers");
  answers["visible"] = false;
  kids.push_back(answers);
  if (words) {
    // A big ear shows that the word is to be heard, not seen.
    std::string ear = "Picture_Listen";
    m.addPicture(ear, mPictures.emoji("👂", 90), 90);
    kids.push_back(Art::at(Art::use(ear), 467, 118));
  }
  Json again = ArtPieces::questionButton(m, mPictures, cards[0].y);
  // Without a banner the speaker stands beside the ear.
  if (words) Art::at(again, 467 + 90 + 16, 118 + 13);
  kids.push_back(again);
  kids.push_back(ArtPieces::scoreboard(m));
  return Art::clip(1, std::move(kids));
}
