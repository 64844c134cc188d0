// The scene is drawn on a backdrop as large as itself, so that a tap anywhere on it reaches
// "mcAnimation"; the skip button stands beside it, never over a picture.
#include "AnimationPartBuilder.h"

#include <cmath>
#include <numbers>

#include "Art.h"
#include "ArtPieces.h"
#include "TextFit.h"
#include "Theme.h"

namespace {

constexpr int EnterFrames = 12;  // half a second between two pictures
constexpr int WaveFrames = 36;   // all of them bobbing at the end
constexpr double CellW = 190, CellH = 210;
constexpr double SkipSize = 110;

}  // namespace

Json AnimationPartBuilder::build(Context& p) {
  ModuleFile& m = *p.module;
  const double size = Theme::PictureSize;
  const int count = static_cast<int>(p.words.size());
  const int frames = count * EnterFrames + WaveFrames;
  auto cells = ArtPieces::optionGrid(count, CellW, CellH, 110);
  Json::Array kids = {
      Art::shape(Art::roundRect(40, 104, 944, 580, 48), Theme::White, 0.9),
      Art::outline(Art::roundRect(48, 112, 928, 564, 42), Art::lighter(Theme::Purple, 0.6), 4)};
  for (int i = 0; i < count; ++i) {
    const CourseWord& w = p.words[static_cast<std::size_t>(i)];
    const ArtPieces::Card& c = cells[static_cast<std::size_t>(i)];
    const int enter = 1 + i * EnterFrames;
    std::string pic = picture(m, w);
    // In: the picture pops up in its place.
    for (auto& k : Art::popIn(pic, c.x + (CellW - size) / 2, c.y, size, size, enter + 8, enter))
      kids.push_back(k);
    // Then it bobs, each picture a little after the one before it.
    for (int f = enter + 9; f <= frames; ++f) {
      double hop = std::abs(std::sin((f - enter - 9) * std::numbers::pi / 12 + i * 0.6));
      Json k = Art::span(Art::use(pic), f, f);
      k["x"] = c.x + (CellW - size) / 2;
      k["y"] = c.y - 14 * hop;
      kids.push_back(k);
    }
    double fontSize = TextFit::size(w.text, CellW, 32, 14);
    kids.push_back(Art::span(Art::at(Art::text(w.text, CellW, Art::lineHeight(fontSize),
                                               {fontSize, Theme::Purple, true, "center"}),
                                     c.x, c.y + size + 6),
                             enter + 4, frames));
  }
  Json scene = Art::named(Art::clipOnce(frames, std::move(kids)), "mcAnimation");
  return Art::clip(1, {scene});
}

Json::Array AnimationPartBuilder::moduleChildren(ModuleFile& vModule) {
  vModule.addPicture("Icon_Skip", mPictures.emoji("⏭️", 60), 60);
  Art::ButtonLook skip;
  skip.width = SkipSize;
  skip.round = true;
  skip.face = Theme::Orange;
  skip.picture = "Icon_Skip";
  skip.pictureSize = 60;
  return {Art::named(Art::at(Art::button(vModule, skip), Theme::StageWidth - SkipSize - 12,
                             Theme::StageHeight - SkipSize - 8),
                     "pbSkip")};
}
