// Each piece is drawn from the palette and metrics of Theme; symbols a piece adds to a module
// are added once and shared by every use.
#include "ArtPieces.h"

#include <algorithm>

#include "Art.h"
#include "ModuleFile.h"
#include "PictureMaker.h"
#include "TextFit.h"
#include "Theme.h"

// Describes shared artwork as Json clips and shapes, and works out where option cards stand.
// optionGrid gives the rectangles; feedback, feedbackClip and shownClip take such rectangles and
// lay a frame 12 pixels wider on each side over them. The glows, rings and speaker icon are stored
// in the ModuleFile under a name that is looked up first, so a name already taken keeps its first
// drawing. The banner and the question button both get their height from bannerY and must be given
// the same vTop to stand side by side.
std::vector<ArtPieces::Card> ArtPieces::optionGrid(int vCount, double vW, double vH, double vTop) {
  // Five cards make three columns, in rows of 3 and 2. vCount must be at least 1, because the row
  // count divides by cols.
  int cols = vCount <= 4 ? vCount : (vCount + 1) / 2;
  if (vCount == 4 && vW > 230) cols = 2;
  int rows = (vCount + cols - 1) / cols;
  double areaH = Theme::StageHeight - vTop - Theme::CardMarginBottom;
  double top = vTop + (areaH - rows * vH - (rows - 1) * Theme::CardGapY) / 2;
  std::vector<Card> cards;
  for (int i = 0; i < vCount; ++i) {
    int r = i / cols, c = i % cols;
    // A short last row is centred on its own: with five cards and r = 1 this is min(3, 5 - 3) = 2.
    int inRow = std::min(cols, vCount - r * cols);
    double left = (Theme::StageWidth - inRow * vW - (inRow - 1) * Theme::CardGapX) / 2;
    cards.push_back({left + c * (vW + Theme::CardGapX), top + r * (vH + Theme::CardGapY), vW, vH});
  }
  return cards;
}

Json ArtPieces::scoreboard(ModuleFile& vModule) {
  Json::Array kids = {Art::shape(Art::roundRect(0, 0, 250, 88, 24), Theme::White, 0.9)};
  for (auto& s : Art::stars(vModule, 3, 3, 53, 8, 44, 4, 4)) kids.push_back(s);
  kids.push_back(Art::shape(Art::roundRect(16, 62, 218, 16, 8), Theme::Mist));
  Json bar = Art::named(
      Art::at(Art::clip(1, {Art::shape(Art::roundRect(0, 0, 218, 16, 8), Theme::Leaf)}), 16, 62),
      "mcScorebar");
  // The bar starts empty. Its shape begins at x 0 inside a clip that is moved to 16, so scaling up
  // to 1 fills it from the left edge.
  bar["scaleX"] = 0.0;
  kids.push_back(bar);
  return Art::named(
      Art::at(Art::clipOnce(4, std::move(kids)), Theme::ScoreboardX, Theme::ScoreboardY),
      "mcScoreboard");
}

// A glowing frame over a card: green with a tick for a right answer, red with a cross for a
// wrong one.
std::string ArtPieces::highlight(ModuleFile& vModule, const std::string& vName, const Card& vCard,
                                 bool vRight) {
  // The name alone decides about reuse, not the size or the colour, so a caller must not use one
  // name for cards of different sizes or for both right and wrong.
  if (vModule.has(vName)) return vName;
  unsigned col = vRight ? Theme::Green : Theme::Red;
  // 12 pixels more on each side; feedback shifts the symbol by the same 12, and the two must
  // change together.
  double w = vCard.w + 24, h = vCard.h + 24;
  Json::Array kids = {
      Art::shape(Art::roundRect(0, 0, w, h, 34), col, 0.35),
      Art::outline(Art::roundRect(6, 6, w - 12, h - 12, 30), col, 10),
      Art::shape(Art::circle(w - 30, 30, 30), Theme::White),
      Art::shape(vRight ? Art::tick(w - 52, 8, 44) : Art::cross(w - 50, 10, 40), col)};
  vModule.symbol(vName) = Art::clip(1, std::move(kids));
  return vName;
}

Json::Array ArtPieces::feedback(ModuleFile& vModule, const std::string& vName,
                                const std::vector<Card>& vCards, bool vRight, int vFrames) {
  Json::Array kids;
  for (std::size_t i = 0; i < vCards.size(); ++i) {
    const Card& c = vCards[i];
    std::string sym = highlight(vModule, vName + "_" + std::to_string(i), c, vRight);
    for (auto& p : Art::popIn(sym, c.x - 12, c.y - 12, c.w + 24, c.h + 24, vFrames))
      kids.push_back(p);
  }
  return kids;
}

Json ArtPieces::feedbackClip(ModuleFile& vModule, const std::string& vName,
                             const std::vector<Card>& vCards, bool vRight, int vFrames) {
  return Art::clipOnce(vFrames, feedback(vModule, vName, vCards, vRight, vFrames));
}

Json ArtPieces::shownClip(ModuleFile& vModule, const std::vector<Card>& vCards, int vFrames) {
  Json::Array kids;
  for (const Card& c : vCards) {
    double w = c.w + 24, h = c.h + 24;
    // The name carries the size, so equal cards share one ring: a 190 pixel card gives
    // Ring_Shown_214x214. Fractions are cut off in the name.
    std::string ring = "Ring_Shown_" + std::to_string(static_cast<int>(w)) + "x" +
                       std::to_string(static_cast<int>(h));
    if (!vModule.has(ring))
      vModule.symbol(ring) =
          Art::clip(1, {Art::outline(Art::roundRect(5, 5, w - 10, h - 10, 30), Theme::Sky, 10)});
    for (auto& p : Art::popIn(ring, c.x - 12, c.y - 12, w, h, vFrames)) kids.push_back(p);
  }
  return Art::clipOnce(vFrames, std::move(kids));
}

Json ArtPieces::panel(double vX, double vY, double vW, double vH, unsigned vColor) {
  const double r = Theme::PanelRadius;
  // The shadow is the same shape 8 pixels lower, and the inner line's radius shrinks by its 8
  // pixel inset so that the corners run parallel.
  return Art::clip(1, {Art::shape(Art::roundRect(vX, vY + 8, vW, vH, r), Art::darker(vColor, 0.25)),
                       Art::shape(Art::roundRect(vX, vY, vW, vH, r), Theme::White),
                       Art::outline(Art::roundRect(vX + 8, vY + 8, vW - 16, vH - 16, r - 8),
                                    Art::lighter(vColor, 0.5), 4)});
}

Json ArtPieces::veil() {
  return Art::shape(Art::rect(0, 0, Theme::StageWidth, Theme::StageHeight), Theme::Veil,
                    Theme::VeilAlpha);
}

namespace {

// The banner and its speaker, centred together on the stage.
constexpr double BannerW = 520, BannerH = 64, SpeakerSize = 64, SpeakerGap = 16;
constexpr double BannerLeft = (Theme::StageWidth - BannerW - SpeakerGap - SpeakerSize) / 2;
// The title's line ends here.
constexpr double TitleBottom = 86;

double bannerY(double vTop) {
  // The banner is centred between the title and the options, but stays at least 8 pixels below the
  // title: vTop 250 gives 86 + (164 - 64) / 2 = 136, while vTop 150 would give 86 and is raised to
  // 94.
  return std::max(TitleBottom + 8, TitleBottom + (vTop - TitleBottom - BannerH) / 2);
}

}  // namespace

Json ArtPieces::questionBanner(const std::string& vText, double vTop) {
  const double size = TextFit::size(vText, BannerW - 24, 34, 18);
  const double lineH = Art::lineHeight(size);
  Json banner = Art::at(
      Art::clip(
          1,
          {Art::shape(Art::roundRect(0, 5, BannerW, BannerH, 32), Art::darker(Theme::White, 0.3)),
           Art::shape(Art::roundRect(0, 0, BannerW, BannerH, 32), Theme::White),
           Art::at(Art::text(vText, BannerW - 24, lineH, {size, Theme::Ink, true, "center"}), 12,
                   (BannerH - lineH) / 2)}),
      BannerLeft, bannerY(vTop));
  banner["visible"] = false;
  return banner;
}

Json ArtPieces::questionButton(ModuleFile& vModule, PictureMaker& vPictures, double vTop) {
  if (!vModule.has("Icon_Speaker"))
    vModule.addPicture("Icon_Speaker", vPictures.emoji("🔊", 40), 40);
  Art::ButtonLook b;
  b.width = SpeakerSize;
  b.round = true;
  b.face = Theme::Gold;
  b.picture = "Icon_Speaker";
  b.pictureSize = 40;
  return Art::named(Art::at(Art::button(vModule, b), BannerLeft + BannerW + SpeakerGap,
                            bannerY(vTop) + (BannerH - SpeakerSize) / 2),
                    "pbQuestion");
}

Json ArtPieces::closeButton(ModuleFile& vModule, PictureMaker& vPictures, double vX, double vY) {
  vModule.addPicture("Icon_Close", vPictures.emoji("❌", 44), 44);
  Art::ButtonLook b;
  b.width = 84;
  b.round = true;
  b.face = Theme::White;
  b.picture = "Icon_Close";
  b.pictureSize = b.width * 0.62;
  return Art::named(Art::at(Art::button(vModule, b), vX, vY), "pbClose");
}
