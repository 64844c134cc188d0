// Four places across the page with their words under dashed frames, the pictures below them in
// another order; every picture says its word when it is picked up.
#include "MatchingPartBuilder.h"

#include <random>

#include "Art.h"
#include "ArtPieces.h"
#include "CourseRandom.h"
#include "TextFit.h"
#include "Theme.h"

namespace {

// The two rows share the page by these sizes: the places stand at y 110 and end at 350 (110 +
// 240), the pictures start at 420 and end at 600. A taller place eats into the 70 units between
// them.
constexpr double PlacesPlaceW = 200, PlacesPlaceH = 240;
constexpr double PlacesItemSize = 180;
constexpr std::size_t PlacesMostItems = 4;

}  // namespace

// Works in two passes over the same words. The first lays the places, the second the pictures, so
// a dragged picture is pushed after the places and lies over them.
Json MatchingPartBuilder::build(Context& p) {
  ModuleFile& m = *p.module;
  // Shortens the caller's own list, so p.words stays cut to four words after the call.
  if (p.words.size() > PlacesMostItems) p.words.resize(PlacesMostItems);
  const int count = static_cast<int>(p.words.size());
  const double size = Theme::PictureSize;
  auto places = ArtPieces::optionGrid(count, PlacesPlaceW, PlacesPlaceH, 100);
  for (auto& c : places) c.y = 110;
  auto spots = ArtPieces::optionGrid(count, PlacesItemSize, PlacesItemSize, 100);
  for (auto& c : spots) c.y = 420;
  // order[i] is the index of the spot that word i's picture takes. The seed comes from the
  // activity's id and the part's index, so a rebuild gives the same layout.
  std::vector<std::size_t> order(p.words.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::mt19937 random(CourseRandom::seedOf(p.activity->id + "/" + std::to_string(p.index)));
  CourseRandom::shuffle(order, random);
  const std::string n = std::to_string(p.index);
  Json::Array kids;
  for (std::size_t i = 0; i < p.words.size(); ++i) {
    const CourseWord& w = p.words[i];
    const auto& c = places[i];
    // What the child sees of an open place: a dashed frame and the word.
    kids.push_back(Art::at(
        Art::shape(Art::roundRect(0, 0, PlacesPlaceW, PlacesPlaceH, 24), Theme::White), c.x, c.y));
    kids.push_back(
        Art::at(Art::outline(Art::roundRect(16, 12, PlacesPlaceW - 32, 170, 18), Theme::Purple, 4),
                c.x, c.y));
    const double wordSize = TextFit::size(w.text, PlacesPlaceW - 28, 34, 16);
    kids.push_back(Art::at(Art::text(w.text, PlacesPlaceW - 16, Art::lineHeight(wordSize),
                                     {wordSize, Theme::Ink, true, "center"}),
                           c.x + 8, c.y + 182));
    // The mint card repeats the dashed frame's rectangle (16, 12, 168 x 170, radius 18) and so
    // hides it exactly, while the word at 182 stays readable. The hit area spans the full 200 x
    // 240, word included.
    Json::Array revealed = {
        Art::shape(Art::roundRect(16, 12, PlacesPlaceW - 32, 170, 18), Theme::Mint),
        Art::at(Art::use(picture(m, w)), (PlacesPlaceW - size) / 2, 12 + (170 - size) / 2),
        Art::named(Art::clip(1, {Art::shape(Art::rect(0, 0, PlacesPlaceW, PlacesPlaceH),
                                            Theme::White, 0.01)}),
                   "mcHitArea")};
    kids.push_back(
        Art::named(Art::at(Art::clip(1, std::move(revealed)), c.x, c.y), "mcDrop_" + w.key));
    m.addSound("Drag_" + n + "_Audio_" + w.key + ".mp3", mSounds.speech(w.text));
  }
  for (std::size_t i = 0; i < p.words.size(); ++i) {
    const CourseWord& w = p.words[i];
    const auto& s = spots[order[i]];
    Art::ButtonLook look;
    look.width = PlacesItemSize;
    look.height = PlacesItemSize;
    look.face = Theme::White;
    look.picture = picture(m, w);
    look.pictureSize = size;
    kids.push_back(Art::named(Art::at(Art::button(m, look), s.x, s.y), "hsOption_" + w.key));
    // The picture hangs from the clip's top left corner, at the same point as its button;
    // MatchPartBuilder centres its drag image on the origin instead.
    Json drag =
        Art::named(Art::at(Art::clip(1, {Art::use(picture(m, w))}), s.x, s.y), "mcDrag_" + w.key);
    drag["visible"] = false;
    kids.push_back(drag);
  }
  m.addSound("Drag_" + n + "_Instructions.mp3",
             mSounds.speech("Pick up a picture, and put it on its word."));
  return Art::clip(1, std::move(kids));
}
