// Word cards and picture cards at least 170 units wide, items of the same size below them, a
// score board, and the spoken question and feedback of every item.
#include "MatchPartBuilder.h"

#include <random>

#include "Art.h"
#include "ArtPieces.h"
#include "CourseRandom.h"
#include "TextFit.h"
#include "Theme.h"

namespace {

constexpr double MatchCardW = 200, MatchCardH = 240;
constexpr double MatchSlotY = 14, MatchSlotH = 164;
constexpr double MatchWordY = 180, MatchWordH = 52;
constexpr double MatchItemW = 180, MatchItemH = 180;  // a picture to drag
constexpr double MatchWordItemH = 70;                 // a word to drag
constexpr std::size_t MatchMostItems = 4;

// A word on one line, as large as its box allows, in a box as high as the line.
Json matchWordText(const std::string& vText, double vW) {
  const double size = TextFit::size(vText, vW - 12, 30, 16);
  return Art::text(vText, vW, Art::lineHeight(size), {size, Theme::Ink, true, "center"});
}

double matchLineHeight(const std::string& vText, double vW) {
  return Art::lineHeight(TextFit::size(vText, vW - 12, 30, 16));
}

}  // namespace

Json MatchPartBuilder::target(Context& p, const CourseWord& w, bool vShowsPicture) {
  ModuleFile& m = *p.module;
  const double size = Theme::PictureSize;
  Json::Array kids = {
      Art::shape(Art::roundRect(0, 6, MatchCardW, MatchCardH, 24), Art::darker(Theme::Mist, 0.2)),
      Art::shape(Art::roundRect(0, 0, MatchCardW, MatchCardH, 24), Theme::White)};
  Json placed;
  if (vShowsPicture) {
    // The picture on top, the empty line for its word below.
    kids.push_back(Art::at(Art::use(picture(m, w)), (MatchCardW - size) / 2, MatchSlotY + 4));
    kids.push_back(Art::shape(
        Art::roundRect(12, MatchWordY - 6, MatchCardW - 24, MatchWordH + 4, 14), Theme::Mist));
    placed = Art::clip(
        1, {Art::shape(Art::roundRect(12, MatchWordY - 6, MatchCardW - 24, MatchWordH + 4, 14),
                       Theme::Cream),
            Art::at(
                matchWordText(w.text, MatchCardW - 24), 12,
                MatchWordY - 6 + (MatchWordH + 4 - matchLineHeight(w.text, MatchCardW - 24)) / 2)});
  } else {
    // The empty place for the picture on top, the word below.
    kids.push_back(Art::shape(
        Art::roundRect((MatchCardW - MatchSlotH) / 2, MatchSlotY, MatchSlotH, MatchSlotH, 18),
        Theme::Mist));
    kids.push_back(
        Art::at(matchWordText(w.text, MatchCardW - 16), 8,
                MatchWordY + (MatchWordH - matchLineHeight(w.text, MatchCardW - 16)) / 2));
    placed = Art::clip(1, {Art::at(Art::use(picture(m, w)), (MatchCardW - size) / 2,
                                   MatchSlotY + (MatchSlotH - size) / 2)});
  }
  kids.push_back(Art::named(
      Art::clip(1, {Art::shape(Art::rect(0, 0, MatchCardW, MatchCardH), Theme::White, 0.01)}),
      "mcHitArea"));
  kids.push_back(Art::named(placed, "mcCorrect_" + w.key));
  return Art::clip(1, std::move(kids));
}

Json::Array MatchPartBuilder::item(Context& p, const CourseWord& w, bool vIsWord, double vX,
                                   double vY) {
  ModuleFile& m = *p.module;
  const double size = Theme::PictureSize;
  const double h = vIsWord ? MatchWordItemH : MatchItemH;
  Art::ButtonLook look;
  look.width = MatchItemW;
  look.height = h;
  look.face = vIsWord ? Theme::Cream : Theme::White;
  look.caption = Theme::Ink;
  if (vIsWord) {
    look.text = w.text;
    look.fontSize = TextFit::size(w.text, MatchItemW - 16, 34, 16);
  } else {
    look.picture = picture(m, w);
    look.pictureSize = size;
  }
  Json spot = Art::named(Art::at(Art::button(m, look), vX, vY), "hsOption_" + w.key);
  Json::Array image;
  if (vIsWord) {
    image = {Art::shape(Art::roundRect(-MatchItemW / 2, -h / 2 + 5, MatchItemW, h, 20),
                        Art::darker(Theme::Cream, 0.25)),
             Art::shape(Art::roundRect(-MatchItemW / 2, -h / 2, MatchItemW, h, 20), Theme::Cream),
             Art::at(matchWordText(w.text, MatchItemW - 12), -MatchItemW / 2 + 6,
                     -matchLineHeight(w.text, MatchItemW - 12) / 2)};
  } else {
    image = {Art::at(Art::use(picture(m, w)), -size / 2, -size / 2)};
  }
  Json drag = Art::named(Art::at(Art::clip(1, std::move(image)), vX + MatchItemW / 2, vY + h / 2),
                         "mcDrag_" + w.key);
  drag["visible"] = false;
  return {spot, drag};
}

Json MatchPartBuilder::build(Context& p) {
  ModuleFile& m = *p.module;
  if (p.words.size() > MatchMostItems) p.words.resize(MatchMostItems);
  const bool wordsOntoPictures = p.type == "Drag2";
  const int count = static_cast<int>(p.words.size());
  auto targets = ArtPieces::optionGrid(count, MatchCardW, MatchCardH, 100);
  // Each target lifted to the top of the page; the items in a row of their own below.
  for (auto& t : targets) t.y = 110;
  auto spots = ArtPieces::optionGrid(count, MatchItemW,
                                     wordsOntoPictures ? MatchWordItemH : MatchItemH, 100);
  for (auto& s : spots) s.y = wordsOntoPictures ? 470 : 420;
  // The items in another order than their targets, the same at every rebuild.
  std::vector<std::size_t> order(p.words.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::mt19937 random(CourseRandom::seedOf(p.activity->id + "/" + std::to_string(p.index)));
  for (int tries = 0; tries < 8; ++tries) {
    CourseRandom::shuffle(order, random);
    bool apart = true;
    for (std::size_t i = 0; i < order.size(); ++i)
      apart = apart && (order[i] != i || order.size() == 1);
    if (apart) break;
  }
  Json::Array kids;
  const std::string n = std::to_string(p.index);
  for (std::size_t i = 0; i < p.words.size(); ++i) {
    const CourseWord& w = p.words[i];
    kids.push_back(Art::named(Art::at(target(p, w, wordsOntoPictures), targets[i].x, targets[i].y),
                              "mcDrop_" + w.key));
    if (wordsOntoPictures)
      sound(p, "Question", w.key, "Put the word " + w.text + " on its picture.");
    else
      sound(p, "Question", w.key, "Find the " + w.text + ". Put it on its word.");
    // The feedback of every drag type speaks under "Drag_".
    m.addSound("Drag_" + n + "_Correct_" + w.key + ".mp3",
               mSounds.speech("Yes! The " + w.text + "."));
    m.addSound("Drag_" + n + "_Wrong_" + w.key + ".mp3",
               mSounds.speech("Look. This is the " + w.text + "."));
  }
  for (std::size_t i = 0; i < p.words.size(); ++i) {
    const auto& s = spots[order[i]];
    for (auto& c : item(p, p.words[i], wordsOntoPictures, s.x, s.y)) kids.push_back(c);
  }
  kids.push_back(ArtPieces::scoreboard(m));
  return Art::clip(1, std::move(kids));
}
