// Each card asks about every one of its pictures, so that every picture is the answer once and
// no question is left without its picture on the card.
#include "CardsPartBuilder.h"

#include "Art.h"
#include "ArtPieces.h"
#include "Theme.h"

namespace {

// Splits the words into groups of three and builds one card clip per group, with a column of
// speakers on the left and the row of pictures right of it. A word's key ends the names of its
// speaker, glowing speaker, picture and marks and goes with its sound, so whoever plays the card
// can get from a question to its picture by the key. The scoreboard is added last, over the cards.
constexpr std::size_t CardPictures = 3;
constexpr double CardOption = 200;
constexpr double CardSpeaker = 96;

}  // namespace

Json CardsPartBuilder::build(Context& p) {
  ModuleFile& m = *p.module;
  m.addPicture("Icon_Speaker", mPictures.emoji("🔊", 44), 44);
  Json::Array kids;
  // Rounds up, so left-over words get a card of their own: 5 words give (5 + 2) / 3 = 2 cards,
  // with 3 and 2 pictures.
  const std::size_t cards = (p.words.size() + CardPictures - 1) / CardPictures;
  for (std::size_t c = 0; c < cards; ++c) {
    std::vector<CourseWord> words;
    for (std::size_t i = c * CardPictures; i < std::min(p.words.size(), (c + 1) * CardPictures);
         ++i)
      words.push_back(p.words[i]);
    const int n = static_cast<int>(words.size());
    const double left = 200, top = 250;
    const double rowW = n * CardOption + (n - 1) * Theme::CardGapX;
    // The row is centred in what remains right of the speaker column, between x 200 and 30 pixels
    // from the stage's edge.
    const double x0 = left + (Theme::StageWidth - left - 30 - rowW) / 2;
    Json::Array picture, card;
    for (int i = 0; i < n; ++i) {
      const CourseWord& w = words[static_cast<std::size_t>(i)];
      const ArtPieces::Card at{x0 + i * (CardOption + Theme::CardGapX), top, CardOption,
                               CardOption};
      Art::ButtonLook look;
      look.width = CardOption;
      look.height = CardOption;
      look.face = Theme::White;
      look.caption = Theme::Ink;
      look.picture = this->picture(m, w);
      look.pictureSize = Theme::PictureSize;
      picture.push_back(Art::named(Art::at(Art::button(m, look), at.x, at.y), "pbOption_" + w.key));
      picture.push_back(Art::named(
          ArtPieces::feedbackClip(m, "CardRight_" + std::to_string(c) + "_" + std::to_string(i),
                                  {at}, true, 24),
          "mcCorrect_" + w.key));
      // Each picture has both marks, because it is right for its own question and wrong for the
      // others. The two need different symbol names, since a name already in the module is reused
      // with its colour.
      picture.push_back(Art::named(
          ArtPieces::feedbackClip(m, "CardWrong_" + std::to_string(c) + "_" + std::to_string(i),
                                  {at}, false, 24),
          "mcWrong_" + w.key));
      // The question buttons, numbered in a column on the left.
      Art::ButtonLook speaker;
      speaker.width = CardSpeaker;
      speaker.height = CardSpeaker;
      speaker.face = Theme::Orange;
      speaker.picture = "Icon_Speaker";
      speaker.pictureSize = 44;
      const double sy = 160 + i * (CardSpeaker + 24);
      card.push_back(Art::named(Art::at(Art::button(m, speaker), 40, sy), "pbQuestion_" + w.key));
      card.push_back(Art::at(Art::text(std::to_string(i + 1), 40, Art::lineHeight(30),
                                       {30, Theme::Ink, true, "center"}),
                             0, sy + (CardSpeaker - Art::lineHeight(30)) / 2));
      // While a question is heard its speaker glows in its place.
      Json::Array glow = {
          Art::shape(Art::roundRect(0, 0, CardSpeaker, CardSpeaker, 24), Theme::Gold),
          Art::at(Art::use("Icon_Speaker"), 26, 26)};
      Json heard =
          Art::named(Art::at(Art::clipOnce(30, std::move(glow)), 40, sy), "mcQuestion_" + w.key);
      heard["visible"] = false;
      card.push_back(heard);
      sound(p, "Question", w.key, "Where is the " + w.text + "?");
    }
    card.push_back(Art::named(Art::clip(1, std::move(picture)), "mcPicture"));
    // The card's name ends in its number, and inside it the glowing speakers use the same prefix
    // with a word's key.
    kids.push_back(Art::named(Art::clip(1, std::move(card)), "mcQuestion_" + std::to_string(c)));
  }
  kids.push_back(ArtPieces::scoreboard(m));
  return Art::clip(1, std::move(kids));
}
