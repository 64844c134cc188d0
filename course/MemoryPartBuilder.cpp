// The cards are drawn about their centres, so that a card turns about its own middle; a face
// lies on its back's place once the game has shuffled them.
#include "MemoryPartBuilder.h"

#include "Art.h"
#include "ArtPieces.h"
#include "TextFit.h"
#include "Theme.h"

namespace {

// Four columns take 4 x 150 + 3 x 24 = 672 units. Twelve cards make three rows, 498 high, which
// end at 610 and leave 24 above the clock at 634.
constexpr double MemoryCard = 150, MemoryGapX = 24, MemoryGapY = 24, MemoryTop = 112;
constexpr int MemoryColumns = 4;

std::string Memorycentred(double vR) {
  return Art::roundRect(-MemoryCard / 2, -MemoryCard / 2, MemoryCard, MemoryCard, vR);
}

}  // namespace

// Backs are numbered by place and already stand in the grid; faces are named by word and stay at
// the origin until the game lays them out. The faces are pushed after the backs and so lie over
// them.
Json MemoryPartBuilder::build(Context& p) {
  ModuleFile& m = *p.module;
  Json::Array kids;
  const std::size_t faces = p.words.size() * 2;
  const double left =
      (Theme::StageWidth - MemoryColumns * MemoryCard - (MemoryColumns - 1) * MemoryGapX) / 2;
  // The back belongs to the module, so a second memory part finds it there and doesn't draw it
  // again.
  if (!m.has("CardBack"))
    m.symbol("CardBack") = Art::clip(
        1, {Art::shape(
                Art::roundRect(-MemoryCard / 2, -MemoryCard / 2 + 6, MemoryCard, MemoryCard, 22),
                Art::darker(Theme::Purple, 0.35)),
            Art::shape(Memorycentred(22), Theme::Purple),
            Art::outline(Art::roundRect(-MemoryCard / 2 + 10, -MemoryCard / 2 + 10, MemoryCard - 20,
                                        MemoryCard - 20, 14),
                         Art::lighter(Theme::Purple, 0.5), 4),
            Art::shape(Art::star(0, 0, 40, 18), Theme::Gold)});
  for (std::size_t i = 0; i < faces; ++i) {
    // x and y are a card's middle. On a stage 1024 wide, left is 176, so card 5 (column 1, row 1)
    // stands at 176 + 75 + 174 = 425 and 112 + 75 + 174 = 361.
    const double x =
        left + MemoryCard / 2 + static_cast<double>(i % MemoryColumns) * (MemoryCard + MemoryGapX);
    const double y = MemoryTop + MemoryCard / 2 +
                     static_cast<double>(i / MemoryColumns) * (MemoryCard + MemoryGapY);
    Json back = Art::named(Art::at(Art::use("CardBack"), x, y), "hsOption_" + std::to_string(i));
    kids.push_back(back);
  }
  for (const CourseWord& w : p.words) {
    Json::Array face = {
        Art::shape(Art::roundRect(-MemoryCard / 2, -MemoryCard / 2 + 6, MemoryCard, MemoryCard, 22),
                   Art::darker(Theme::Mint, 0.3)),
        Art::shape(Memorycentred(22), Theme::White), Art::at(Art::use(picture(m, w)), -52, -52)};
    // Index 2 is the picture, so the entries above must keep their order. It's scaled from
    // PictureSize to 104 units, and its offset of -52 is half of that, which centres it.
    face[2]["scaleX"] = face[2]["scaleY"] = 104.0 / Theme::PictureSize;
    kids.push_back(Art::named(Art::clip(1, std::move(face)), "mcPicture_" + w.key));
  }
  for (const CourseWord& w : p.words) {
    // The word may use the card's width less 16 units, and lifting it by half its line height
    // centres it on the origin like the card.
    const double fs = TextFit::size(w.text, MemoryCard - 16, 34, 16);
    Json::Array face = {
        Art::shape(Art::roundRect(-MemoryCard / 2, -MemoryCard / 2 + 6, MemoryCard, MemoryCard, 22),
                   Art::darker(Theme::Cream, 0.3)),
        Art::shape(Memorycentred(22), Theme::Cream),
        Art::at(
            Art::text(w.text, MemoryCard, Art::lineHeight(fs), {fs, Theme::Ink, true, "center"}),
            -MemoryCard / 2, -Art::lineHeight(fs) / 2)};
    kids.push_back(Art::named(Art::clip(1, std::move(face)), "mcWord_" + w.key));
  }
  // The clock: a white pill under the cards.
  Json::Array clock = {
      Art::shape(Art::roundRect(0, 5, 180, 64, 32), Art::darker(Theme::Purple, 0.3)),
      Art::shape(Art::roundRect(0, 0, 180, 64, 32), Theme::White),
      Art::named(
          Art::at(Art::text("3:00", 120, Art::lineHeight(34), {34, Theme::Purple, true, "center"}),
                  52, 2),
          "tfTime")};
  m.addPicture("Icon_Clock", mPictures.emoji("⏰", 44), 44);
  clock.push_back(Art::at(Art::use("Icon_Clock"), 12, 10));
  // The pill is centred by its width of 180, the same number as in its two shapes; a wider clock
  // needs all three changed.
  kids.push_back(Art::named(
      Art::at(Art::clip(1, std::move(clock)), (Theme::StageWidth - 180) / 2, 634), "mcTimer"));
  kids.push_back(ArtPieces::scoreboard(m));
  return Art::clip(1, std::move(kids));
}
