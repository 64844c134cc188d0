// The parents' corner in stage units of 1024 x 768: quiet colours and plain words for grown-ups,
// every dynamic text given room for its longest form, every fixed one fitted to its box.
#include "ParentAreaBuilder.h"

#include <algorithm>
#include <cmath>

#include "Art.h"
#include "ArtPieces.h"
#include "ModuleFile.h"
#include "TextFit.h"
#include "Theme.h"

namespace {

const unsigned Slate = 0x78909c;      // the grown-ups' button: no colour a child reaches for
const unsigned NotYet = Theme::Mist;  // a unit not begun
const unsigned Started = 0xffe082;    // a unit on the way
const unsigned UnitDone = 0xa5d6a7;   // every activity of the unit done
const unsigned Waiting = 0xfb8c00;    // results wait to be sent
const unsigned Stripe = 0xf6f3fc;     // every other row of the list
const Art::TextLook Heading{40, Theme::Purple, true, "center"};

// The longest forms of the texts the page writes, to size their boxes.
const char* const kLongestFact = "Last played: yesterday 23:59";
const char* const kLongestName = "Wwwwwwwwwwwww...";

Json textAt(const std::string& vText, double vX, double vY, double vW, const Art::TextLook& vLook,
            int vLines = 1) {
  return Art::at(Art::text(vText, vW, vLines * std::ceil(vLook.size * 1.62) + 4, vLook), vX, vY);
}

}  // namespace

ParentAreaBuilder::ParentAreaBuilder(const CourseDescription& vCourse, ModuleFile& vModule,
                                     PictureMaker& vPictures)
    : mCourse(vCourse), mModule(vModule), mPictures(vPictures) {}

Json ParentAreaBuilder::build() {
  Json corner = Art::named(Art::clip(1, {button(), syncMark(), gate(), page()}), "mcParents");
  corner["visible"] = false;
  return corner;
}

Json ParentAreaBuilder::button() {
  Art::ButtonLook b;
  b.width = ButtonW;
  b.height = ButtonH;
  b.radius = ButtonH / 2;
  b.face = Slate;
  b.text = "Parents";
  b.fontSize = TextFit::size("Parents", ButtonW - 20, 24, 16);
  return Art::named(Art::at(Art::button(mModule, b), ButtonX, ButtonY), "pbParents");
}

// A badge on the button's corner: a green tick when all is saved, an orange count of the
// results that wait. It takes no pointer, so that a press on it is one on the button.
Json ParentAreaBuilder::syncMark() {
  const double d = 30;
  Json::Array kids = {Art::span(Art::shape(Art::circle(d / 2, d / 2, d / 2), Theme::Green), 1, 1),
                      Art::span(Art::shape(Art::tick(7, 8, 16), Theme::White), 1, 1),
                      Art::span(Art::shape(Art::circle(d / 2, d / 2, d / 2), Waiting), 2, 2),
                      Art::named(textAt("", -4, (d - Art::lineHeight(13)) / 2, d + 8,
                                        {13, Theme::White, true, "center"}),
                                 "tfSyncCount")};
  Json mark = Art::clip(2, std::move(kids));
  mark["loop"] = false;
  mark["mouseEnabled"] = false;
  mark["mouseChildren"] = false;
  return Art::named(Art::at(std::move(mark), ButtonX + ButtonW - d + 8, ButtonY - 10),
                    "mcSyncMark");
}

// ---- the gate ----

Json ParentAreaBuilder::gate() {
  const double x = 232, y = 36, w = 560, h = 690;
  Json::Array kids = {ArtPieces::veil(), ArtPieces::panel(x, y, w, h, Theme::Purple)};
  kids.push_back(textAt("For parents", x, y + 22, w, Heading));
  const std::string ask = "Please type the answer.";
  kids.push_back(textAt(ask, x + 20, y + 86, w - 40,
                        {TextFit::size(ask, w - 48, 26, 18), Theme::Ink, true, "center"}));
  kids.push_back(
      Art::named(textAt("", x, y + 136, w, {56, Theme::Purple, true, "center"}), "tfSum"));
  const double boxW = 200, boxH = 76, boxX = x + (w - boxW) / 2, boxY = y + 240;
  kids.push_back(Art::shape(Art::roundRect(boxX, boxY, boxW, boxH, 20), Theme::White));
  kids.push_back(Art::outline(Art::roundRect(boxX, boxY, boxW, boxH, 20), Theme::Purple, 3));
  kids.push_back(Art::named(textAt("", boxX, boxY + (boxH - Art::lineHeight(44)) / 2, boxW,
                                   {44, Theme::Ink, true, "center"}),
                            "tfAnswer"));
  kids.push_back(Art::at(keypad(), x + (w - 340) / 2, y + 336));
  kids.push_back(ArtPieces::closeButton(mModule, mPictures, x + w - 78, y - 8));
  Json clip = Art::named(Art::clip(1, std::move(kids)), "mcGate");
  clip["visible"] = false;
  return clip;
}

// Digits and the two keys a number needs, as the menu's on-screen keyboard builds its keys.
Json ParentAreaBuilder::keypad() {
  const double keyW = 100, keyH = 70, pitchX = 120, pitchY = 82;
  const std::vector<std::vector<std::pair<std::string, std::string>>> rows = {
      {{"1", "1"}, {"2", "2"}, {"3", "3"}},
      {{"4", "4"}, {"5", "5"}, {"6", "6"}},
      {{"7", "7"}, {"8", "8"}, {"9", "9"}},
      {{"Backspace", "⌫"}, {"0", "0"}, {"Enter", "Enter"}}};
  Json::Array kids = {Art::shape(
      Art::roundRect(-10, -10, 2 * pitchX + keyW + 20, 3 * pitchY + keyH + 20, 24), 0x5e4b8b)};
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const auto& [name, caption] = rows[r][c];
      Art::ButtonLook b;
      b.width = keyW;
      b.height = keyH;
      b.radius = 14;
      b.face = name.size() > 1 ? 0xb39ddb : Theme::White;
      b.caption = Theme::Ink;
      b.text = caption;
      b.fontSize = TextFit::size(caption, keyW - 12, 34, 18);
      kids.push_back(
          Art::named(Art::at(Art::button(mModule, b), c * pitchX, r * pitchY), "pbKey_" + name));
    }
  return Art::named(Art::clip(1, std::move(kids)), "mcWgtKeyboard_Gate");
}

// ---- the page ----

Json ParentAreaBuilder::page() {
  Json::Array kids = {
      Art::shape(Art::rect(0, 0, Theme::StageWidth, Theme::StageHeight), Theme::Lavender),
      ArtPieces::panel(16, 12, 992, 744, Theme::Purple)};
  kids.push_back(textAt("For parents", 16, 18, 992, Heading));
  kids.push_back(ArtPieces::closeButton(mModule, mPictures, 930, 4));
  const double tabW = 250, tabH = 56;
  const double nameSize = TextFit::size(kLongestName, tabW - 24, 26, 16);
  for (int i = 0; i < 3; ++i) {
    Art::ButtonLook b;
    b.width = tabW;
    b.height = tabH;
    b.radius = 22;
    b.face = Art::lighter(Theme::Purple, 0.82);
    b.selected = Theme::Gold;
    b.selectable = true;
    b.caption = Theme::Ink;
    b.text = "Child";
    b.fontSize = nameSize;
    kids.push_back(Art::named(Art::at(Art::button(mModule, b), 60 + i * (tabW + 20), 94),
                              "rbChild_" + std::to_string(i)));
  }
  for (auto& k : facts()) kids.push_back(std::move(k));
  for (auto& k : levels()) kids.push_back(std::move(k));
  for (auto& k : activityList()) kids.push_back(std::move(k));
  kids.push_back(
      Art::named(textAt("", 44, 664, 936, {22, Theme::Ink, true, "center"}, 2), "tfSync"));
  Json clip = Art::named(Art::clip(1, std::move(kids)), "mcArea");
  clip["visible"] = false;
  return clip;
}

Json::Array ParentAreaBuilder::facts() {
  const double w = 380, size = TextFit::size(kLongestFact, w - 8, 24, 16);
  const Art::TextLook look{size, Theme::Ink, true, "left"};
  Json::Array kids;
  const char* names[] = {"tfLastPlayed", "tfWeek", "tfDone"};
  for (int i = 0; i < 3; ++i)
    kids.push_back(Art::named(textAt("", 60, 168 + i * 44, w, look), names[i]));
  // What the map's colours mean.
  const std::pair<unsigned, const char*> keys[] = {
      {UnitDone, "Unit done"}, {Started, "Started"}, {NotYet, "Not yet"}};
  for (int i = 0; i < 3; ++i) {
    const double y = 320 + i * 32;
    kids.push_back(Art::shape(Art::roundRect(62, y + 2, 30, 24, 6), keys[i].first));
    kids.push_back(textAt(keys[i].second, 102, y, 200, {18, Theme::Ink, true, "left"}));
  }
  return kids;
}

// Ten columns, a level each, of four unit cells, level 1 at the left as the course begins.
Json::Array ParentAreaBuilder::levels() {
  const double left = 460, top = 196, pitchX = 51, pitchY = 54;
  Json::Array kids;
  for (const auto& level : mCourse.levels) {
    const double x = left + (level.number - 1) * pitchX;
    kids.push_back(textAt("L" + std::to_string(level.number), x - 2, top - 34, pitchX,
                          {16, Theme::Purple, true, "center"}));
    int row = 0;
    for (const auto& unit : level.units)
      kids.push_back(Art::at(unitCell(unit), x, top + row++ * pitchY));
  }
  return kids;
}

Json ParentAreaBuilder::unitCell(const CourseUnit& vUnit) {
  const double w = 46, h = 48;
  Json::Array kids;
  const unsigned faces[] = {NotYet, Started, UnitDone};
  for (int f = 1; f <= 3; ++f)
    kids.push_back(Art::span(Art::shape(Art::roundRect(0, 0, w, h, 10), faces[f - 1]), f, f));
  kids.push_back(textAt(std::to_string(vUnit.number), 0, 0, w, {16, Theme::Ink, true, "center"}));
  kids.push_back(
      Art::named(textAt("", -4, 22, w + 8, {13, Theme::Ink, true, "center"}), "tfStars"));
  Json cell = Art::clip(3, std::move(kids));
  cell["loop"] = false;
  return Art::named(std::move(cell), "mcUnit_" + std::to_string(vUnit.number));
}

// The scroll view and the rows it shows; the page moves the rows into the view when it opens.
Json::Array ParentAreaBuilder::activityList() {
  const double x = 44, y = 420, w = 936, barW = 36;
  Art::ButtonLook trackLook;
  trackLook.width = barW;
  trackLook.height = ViewHeight;
  trackLook.radius = 18;
  trackLook.face = Theme::Mist;
  Art::ButtonLook thumbLook;
  thumbLook.width = barW;
  thumbLook.height = 70;
  thumbLook.radius = 18;
  thumbLook.face = Theme::Purple;
  Json bar =
      Art::named(Art::at(Art::clip(1, {Art::named(Art::button(mModule, trackLook), "xTrack"),
                                       Art::named(Art::button(mModule, thumbLook), "xThumb")}),
                         w - barW, 0),
                 "xVScrollBar");
  Json base = Art::named(
      Art::clip(1, {Art::shape(Art::roundRect(0, 0, w, ViewHeight, 16), Theme::White),
                    Art::outline(Art::roundRect(0, 0, w, ViewHeight, 16), Theme::Purple, 3)}),
      "xBase");
  Json view = Art::named(Art::clip(1, {}), "xView");
  Json::Array rows;
  double rowY = 0;
  bool stripe = false;
  for (const CourseUnit* u : mCourse.units()) {
    for (auto& k : activityRow(*u, rowY, stripe)) rows.push_back(std::move(k));
    rowY += RowHeight;
    stripe = !stripe;
  }
  return {Art::named(Art::at(Art::clip(1, {base, view, bar}), x, y), "svActivities"),
          Art::named(Art::at(Art::clip(1, std::move(rows)), x, y), "mcContent")};
}

// The row's pieces stand in the list itself, so that the page finds each activity's mark among
// the list's children.
Json::Array ParentAreaBuilder::activityRow(const CourseUnit& vUnit, double vY, bool vStripe) {
  const double labelW = 206, cellW = 166;
  Json::Array kids;
  // Inside the view's frame line, which the stripes must not cover.
  if (vStripe) kids.push_back(Art::shape(Art::rect(4, vY, 892, RowHeight), Stripe));
  const std::string label = "Unit " + std::to_string(vUnit.number) + " · " + vUnit.theme;
  kids.push_back(textAt(label, 12, vY + (RowHeight - Art::lineHeight(18)) / 2, labelW,
                        {TextFit::size(label, labelW - 8, 18, 12), Theme::Purple, true, "left"}));
  double x = 12 + labelW + 8;
  for (const CourseActivity& a : mCourse.activitiesOf(vUnit)) {
    kids.push_back(Art::at(activityMark(a.id), x, vY + (RowHeight - 24) / 2));
    const double titleW = cellW - 56;
    kids.push_back(activityTitle(a.kind->title, x + 52, vY, titleW));
    x += cellW;
  }
  return kids;
}

// A kind's title in its cell: on one line while it fits at a size a parent reads at arm's length,
// else on two lines at that size, unless a word alone is too wide for that.
Json ParentAreaBuilder::activityTitle(const std::string& vTitle, double vX, double vRowY,
                                      double vW) {
  // The box keeps a gutter on each side of its lines.
  const double room = vW - 8;
  const double one = TextFit::size(vTitle, room, 18, TwoLineSize);
  bool wordsFit = true;
  std::size_t start = 0;
  while (start <= vTitle.size()) {
    std::size_t end = vTitle.find(' ', start);
    if (end == std::string::npos) end = vTitle.size();
    wordsFit = wordsFit && TextFit::width(vTitle.substr(start, end - start), TwoLineSize) <= room;
    start = end + 1;
  }
  double size = one;
  int lines = 1;
  if (TextFit::width(vTitle, one) > room) {
    if (wordsFit) {
      size = TwoLineSize;
      lines = 2;
    } else {
      size = TextFit::size(vTitle, room, TwoLineSize, 11);
    }
  }
  const double h = lines * std::ceil(size * 1.62) + 4;
  return textAt(vTitle, vX, vRowY + (RowHeight - h) / 2, vW, {size, Theme::Ink, true, "left"},
                lines);
}

// Frames 1 to 4: done with 0 to 3 stars; 5: done, without a score; 6: not yet played.
Json ParentAreaBuilder::activityMark(const std::string& vId) {
  Json::Array kids = Art::stars(mModule, 3, 3, 0, 4, 14, 2, 4);
  kids.push_back(Art::span(Art::shape(Art::circle(24, 12, 12), Theme::Green), 5, 5));
  kids.push_back(Art::span(Art::shape(Art::tick(16, 5, 16), Theme::White), 5, 5));
  kids.push_back(Art::span(Art::outline(Art::circle(24, 12, 10), 0xb0a8c4, 3), 6, 6));
  Json mark = Art::clip(6, std::move(kids));
  mark["loop"] = false;
  return Art::named(std::move(mark), "mcAct_" + vId);
}
