// A level's groups come from its kind's rhymes: the first word of a group heads its basket and
// is its prompt, the others are the cards to place. Every clip that plays has its voice,
// "Level_<n>_<clip>.mp3", which the rhyme match plays with it.
#include "RhymeLevelBuilder.h"

#include <cmath>
#include <numbers>

#include "Art.h"
#include "ArtPieces.h"
#include "Error.h"
#include "TextFit.h"
#include "Theme.h"

namespace {

constexpr double RhymeCardW = 130, RhymeCardH = 150;
constexpr double RhymeBasketW = 440, RhymeBasketH = 330, RhymeBasketY = 120;
constexpr double RhymeHolderX = (Theme::StageWidth - RhymeCardW * 1.15) / 2, RhymeHolderY = 520;
constexpr int RhymeBounceFrames = 24;

// A card bouncing once: a picture with its word under it.
Json rhymeCard(ModuleFile& m, const std::string& vPicture, const std::string& vWord, unsigned vFace,
               int vFrames) {
  Json::Array kids = {
      Art::shape(Art::roundRect(0, 5, RhymeCardW, RhymeCardH, 20), Art::darker(vFace, 0.25)),
      Art::shape(Art::roundRect(0, 0, RhymeCardW, RhymeCardH, 20), vFace)};
  const double size = 100;
  for (int f = 1; f <= vFrames; ++f) {
    double t = vFrames == 1 ? 0 : static_cast<double>(f - 1) / (vFrames - 1);
    double hop = std::sin(t * std::numbers::pi);
    Json c = Art::span(Art::use(vPicture), f, f);
    c["x"] = (RhymeCardW - size) / 2;
    c["y"] = 8 - 14 * hop;
    c["scaleX"] = c["scaleY"] = size / Theme::PictureSize;
    kids.push_back(c);
  }
  const double fs = TextFit::size(vWord, RhymeCardW - 10, 26, 14);
  kids.push_back(
      Art::at(Art::text(vWord, RhymeCardW, Art::lineHeight(fs), {fs, Theme::Ink, true, "center"}),
              0, RhymeCardH - Art::lineHeight(fs) - 2));
  (void)m;
  return vFrames == 1 ? Art::clip(1, std::move(kids)) : Art::clipOnce(vFrames, std::move(kids));
}

}  // namespace

Json RhymeLevelBuilder::build(Context& p) {
  ModuleFile& m = *p.module;
  const auto& levels = p.activity->kind->rhymes;
  if (levels.empty())
    throw Error("ovan-course: the kind " + p.activity->kind->name + " has no rhymes");
  const auto& groups = levels[static_cast<std::size_t>(p.index) % levels.size()];
  const std::string voice = "Level_" + std::to_string(p.index) + "_";
  Json::Array kids;
  // The holder: a dashed spot where the next rhymeCard waits, under everything else.
  kids.push_back(Art::named(
      Art::at(
          Art::clip(1, {Art::outline(Art::roundRect(0, 0, RhymeCardW * 1.15, RhymeCardH * 1.15, 24),
                                     Theme::Purple, 4)}),
          RhymeHolderX, RhymeHolderY),
      "mcOptionHolder"));
  struct Option {
    CourseWord word;
    std::size_t group;
  };
  std::vector<Option> options;
  for (std::size_t g = 0; g < groups.size() && g < 2; ++g) {
    const double bx = g == 0 ? 40 : Theme::StageWidth - 40 - RhymeBasketW;
    const double cy = RhymeBasketY + (RhymeBasketH - RhymeCardH) / 2;
    const unsigned color = g == 0 ? 0xffd6a5 : 0xa0e7e5;
    const CourseWord& head = groups[g].front();
    const std::string gs = std::to_string(g);
    Json::Array basket = {
        Art::shape(Art::roundRect(0, 8, RhymeBasketW, RhymeBasketH, 36), Art::darker(color, 0.3)),
        Art::shape(Art::roundRect(0, 0, RhymeBasketW, RhymeBasketH, 36), color)};
    kids.push_back(
        Art::named(Art::at(Art::clip(1, std::move(basket)), bx, RhymeBasketY), "mcDrop_" + gs));
    // The prompt: the basket's own word, which bounces while it is spoken.
    kids.push_back(Art::named(
        Art::at(rhymeCard(m, picture(m, head), head.text, Theme::White, RhymeBounceFrames), bx + 16,
                cy),
        "mcQuestion_" + gs));
    m.addSound(voice + "mcQuestion_" + gs + ".mp3",
               mSounds.speech(head.text + ". What rhymes with " + head.text + "?"));
    // Its slots to the right of the prompt, at most two.
    for (std::size_t j = 1; j < groups[g].size() && j <= 2; ++j) {
      const double sx = bx + 160 + static_cast<double>(j - 1) * (RhymeCardW + 10);
      kids.push_back(Art::named(
          Art::at(Art::clip(1, {Art::outline(Art::roundRect(0, 0, RhymeCardW, RhymeCardH, 20),
                                             Theme::White, 4)}),
                  sx, cy),
          "mcHolder_" + gs + "_" + std::to_string(j - 1)));
      options.push_back({groups[g][j], g});
    }
  }
  for (const auto& o : options) {
    const std::string name = "mcOption_" + o.word.key + "_" + std::to_string(o.group);
    kids.push_back(Art::named(
        Art::at(rhymeCard(m, picture(m, o.word), o.word.text, Theme::Cream, RhymeBounceFrames),
                RhymeHolderX, RhymeHolderY),
        name));
    m.addSound(voice + name + ".mp3", mSounds.speech(o.word.text));
    const ArtPieces::Card c{0, 0, RhymeCardW, RhymeCardH};
    kids.push_back(Art::named(ArtPieces::feedbackClip(m, "RhymeRight_" + o.word.key, {c}, true, 20),
                              "mcCorrect_" + o.word.key));
    kids.push_back(
        Art::named(ArtPieces::feedbackClip(m, "RhymeWrong_" + o.word.key, {c}, false, 20),
                   "mcWrong_" + o.word.key));
  }
  kids.push_back(ArtPieces::scoreboard(m));
  return Art::clip(1, std::move(kids));
}
