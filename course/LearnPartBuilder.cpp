// The page keeps its options where a child finds them again after every animation: each
// option's animation plays in the option's own place, so the other options stay in reach.
#include "LearnPartBuilder.h"

#include <cmath>
#include <numbers>

#include "Art.h"
#include "ArtPieces.h"
#include "TextFit.h"
#include "Theme.h"

namespace {

constexpr double CardW = 200, CardH = 230;
constexpr int AnimationFrames = 60;  // two and a half seconds
constexpr double SpeakerSize = 64;
constexpr double NextSize = 120;

}  // namespace

// The card lit up, its picture bouncing three times, its word growing in big letters below.
Json LearnPartBuilder::animation(Context& p, const CourseWord& w, double vW, double vH) {
  ModuleFile& m = *p.module;
  const double size = Theme::PictureSize;
  Json::Array kids = {Art::shape(Art::roundRect(0, 6, vW, vH, 24), Art::darker(Theme::Mint, 0.3)),
                      Art::shape(Art::roundRect(0, 0, vW, vH, 24), Theme::Mint),
                      Art::outline(Art::roundRect(4, 4, vW - 8, vH - 8, 20), Theme::Green, 6)};
  std::string pic = picture(m, w);
  for (int f = 1; f <= AnimationFrames; ++f) {
    // Dividing by one less than the frame count makes t run from exactly 0 at frame 1 to 1 at
    // frame 60, so the picture starts and ends at rest.
    double t = static_cast<double>(f - 1) / (AnimationFrames - 1);
    // Three half-waves of the sine, folded upwards, give three hops, with their peaks at t = 1/6,
    // 1/2 and 5/6.
    double hop = std::abs(std::sin(t * 3 * std::numbers::pi));
    double s = 1 + 0.12 * hop;
    Json c = Art::span(Art::use(pic), f, f);
    // Growth is taken back evenly on both sides, so the picture swells about its centre and only
    // the hop lifts it: at a peak it is 1.12 times its size and its centre 18 higher.
    c["x"] = (vW - size * s) / 2;
    c["y"] = 8 - 18 * hop + size * (1 - s) / 2;
    c["scaleX"] = s;
    c["scaleY"] = s;
    kids.push_back(c);
  }
  std::string word = "Word_" + w.key;
  // Clear of the lit card's green edge.
  double fontSize = TextFit::size(w.text, vW - 24, 40, 16);
  double capH = Art::lineHeight(fontSize);
  // The word becomes a symbol of its own because popIn takes its artwork by name.
  m.symbol(word) = Art::clip(
      1,
      {Art::text(w.text, vW, capH, {fontSize, Art::darker(Theme::Green, 0.35), true, "center"})});
  for (auto& c : Art::popIn(word, 0, vH - capH - 4, vW, capH, AnimationFrames, 6))
    kids.push_back(c);
  return Art::clipOnce(AnimationFrames, std::move(kids));
}

Json LearnPartBuilder::build(Context& p) {
  ModuleFile& m = *p.module;
  auto cards = ArtPieces::optionGrid(static_cast<int>(p.words.size()), CardW, CardH, 130);
  // Kept in three lists so that the page can stack them by kind rather than card by card.
  Json::Array options, animations, speakers;
  m.addPicture("Icon_Speaker", mPictures.emoji("🔊", 40), 40);
  for (std::size_t i = 0; i < p.words.size(); ++i) {
    const CourseWord& w = p.words[i];
    const ArtPieces::Card& c = cards[i];
    Art::ButtonLook look;
    look.width = CardW;
    look.height = CardH;
    look.face = Theme::White;
    look.selected = Theme::Mint;
    look.selectable = true;
    look.caption = Theme::Ink;
    look.picture = picture(m, w);
    look.pictureSize = Theme::PictureSize;
    look.captionBelow = true;
    look.text = w.text;
    look.fontSize = TextFit::size(w.text, CardW - 8, 28, 14);
    options.push_back(Art::named(Art::at(Art::button(m, look), c.x, c.y), "rbOption_" + w.key));
    // Same corner and size as the option, so the animation covers the card's place exactly when
    // one is shown for the other.
    animations.push_back(
        Art::named(Art::at(animation(p, w, CardW, CardH), c.x, c.y), "mcAnimation_" + w.key));
    Art::ButtonLook speaker;
    speaker.width = SpeakerSize;
    speaker.round = true;
    speaker.face = Theme::Gold;
    speaker.picture = "Icon_Speaker";
    speaker.pictureSize = 40;
    // The speaker overhangs the card's top right corner by 16 each way: its left edge is at 200 -
    // 64 + 16 = 152 from the card's.
    speakers.push_back(
        Art::named(Art::at(Art::button(m, speaker), c.x + CardW - SpeakerSize + 16, c.y - 16),
                   "pbAudio_" + w.key));
    m.addSound("Audio_" + w.key + ".mp3", mSounds.speech(w.text));
  }
  Json::Array kids;
  // The resting picture: the owl who teaches the words, watching the page.
  m.addPicture("Picture_Owl", mPictures.emoji("🦉", 96), 96);
  // The owl shares the prefix of the words' animations, so code that goes through the children by
  // "mcAnimation_" meets it too, and no word may have the key "Base".
  kids.push_back(
      Art::named(Art::at(Art::clip(1, {Art::use("Picture_Owl")}), 900, 14), "mcAnimation_Base"));
  // Later children are drawn over earlier ones: the speakers come last so that neither a card nor
  // a playing animation covers them. The lists are emptied by the moves and must not be read after
  // this.
  for (auto* list : {&options, &animations, &speakers})
    for (auto& k : *list) kids.push_back(std::move(k));
  Art::ButtonLook next;
  next.width = NextSize;
  next.round = true;
  next.face = Theme::Green;
  next.text = "▶";
  next.fontSize = 56;
  kids.push_back(Art::named(Art::at(Art::button(m, next), Theme::StageWidth - NextSize - 20,
                                    Theme::StageHeight - NextSize - 16),
                            "pbPart_" + std::to_string(p.index + 1)));
  return Art::clip(1, std::move(kids));
}
