// The menu's artwork in stage units of 1024 x 768. The map is one tall clip with a band per
// level, level 1 at the bottom; the forms keep the top of the stage free of the keyboard.
#include "MenuBuilder.h"

#include <cmath>
#include <set>
#include <utility>

#include "Art.h"
#include "ArtPieces.h"
#include "ParentAreaBuilder.h"
#include "TextFit.h"
#include "Theme.h"

namespace {

// The text looks below are built from these colours, so they have to stay above them.
const unsigned Ink = Theme::Ink;
const unsigned Purple = Theme::Purple;
const unsigned Green = Theme::Green;
const unsigned Orange = Theme::Orange;
const unsigned Red = Theme::SoftRed;
const Art::TextLook Heading{40, Purple, true, "center"};
const Art::TextLook Body{28, Ink, true, "center"};
const Art::TextLook Label{22, Ink, true, "left"};
const unsigned MathsKey = 0x9fd8f5;

// The three video and audio titles of a level, by item.
std::string mediaTitle(const std::string& vTheme, const std::string& vKind, int vItem) {
  // Items count from 1, the arrays from 0. The arrays need at least VideosPerLevel and
  // AudiosPerLevel titles, or mediaPopup() reads past their end. A kind other than "Video" takes
  // the audio titles.
  static const char* videos[] = {"Sing the song", "Watch the story", "Cartoon time", "Dance along",
                                 "Words we know"};
  static const char* audios[] = {"Song", "Chant", "Story"};
  return vTheme + ": " + (vKind == "Video" ? videos[vItem - 1] : audios[vItem - 1]);
}

}  // namespace

// The single list of labels and frames for forms(), which goes through it to draw each form. The
// numbers have gaps; a frame in a gap has no label and shows just the parts shared by all frames.
// A frame above 13 needs a longer clip in forms().
const std::vector<MenuBuilder::FormFrame>& MenuBuilder::formFrames() {
  static const std::vector<FormFrame> k = {{"SignIn", 1},
                                           {"SignUp", 3},
                                           {"SignUpDone", 4},
                                           {"ForgetPassword", 5},
                                           {"ForgetPasswordDone", 6},
                                           {"CreateChild", 8},
                                           {"SelectChild", 10},
                                           {"ChangePassword", 13}};
  return k;
}

// Level 1, "Video", item 2 gives "L01_Video_2". MediaMaker names its files by the same call, so a
// change here renames both the files and the buttons that refer to them. Identifiers longer than
// 31 characters would be cut.
std::string MenuBuilder::mediaId(int vLevel, const std::string& vKind, int vItem) {
  char id[32];
  std::snprintf(id, sizeof id, "L%02d_%s_%d", vLevel, vKind.c_str(), vItem);
  return id;
}

MenuBuilder::MenuBuilder(const CourseDescription& vCourse, PictureMaker& vPictures,
                         SoundMaker& vSounds)
    : mCourse(vCourse), mPictures(vPictures), mSounds(vSounds) {}

// Adds the picture to the module and hands back its name, so that a call can stand right inside
// Art::use() or a button's look. It needs mModule, which is set while build() runs.
std::string MenuBuilder::picture(const std::string& vName, const std::string& vEmoji,
                                 double vSize) {
  mModule->addPicture(vName, mPictures.emoji(vEmoji, static_cast<int>(vSize)), vSize);
  return vName;
}

// The corner radius never exceeds half the height: a button 78 high gets 28, one 52 high gets 26,
// so low buttons end in clean half circles.
Json MenuBuilder::textButton(const std::string& vName, const std::string& vText, double vX,
                             double vY, double vW, double vH, unsigned vFace, double vFont) {
  Art::ButtonLook b;
  b.width = vW;
  b.height = vH;
  b.face = vFace;
  b.text = vText;
  b.fontSize = vFont;
  b.radius = std::min(28.0, vH / 2);
  return Art::named(Art::at(Art::button(*mModule, b), vX, vY), vName);
}

// A round button is given its width alone. The picture takes 62 percent of it, so an 80-unit
// button shows its picture 49.6 units wide and leaves a rim around it.
Json MenuBuilder::iconButton(const std::string& vName, const std::string& vPicture, double vX,
                             double vY, double vSize, unsigned vFace) {
  Art::ButtonLook b;
  b.width = vSize;
  b.round = true;
  b.face = vFace;
  b.picture = vPicture;
  b.pictureSize = vSize * 0.62;
  return Art::named(Art::at(Art::button(*mModule, b), vX, vY), vName);
}

// Drawn twice in the menu, inside the forms and over the whole stage, under the same names. The OK
// button hangs from the lower edge by ErrorBoxHeight, so a taller box moves it down and leaves
// more room for the message.
Json MenuBuilder::errorBox(double vX, double vY) {
  Json::Array kids = {ArtPieces::panel(0, 0, 520, ErrorBoxHeight, Red)};
  kids.push_back(Art::at(Art::use(picture("Icon_Oops", "😟", 64)), 228, 18));
  // Room for three lines of the longest message, clear of the OK button.
  Json msg = Art::named(
      Art::at(Art::text("", 460, ErrorLines * std::ceil(26 * 1.62) + 4, {26, Ink, true, "center"}),
              30, 84),
      "tfMsg");
  // The message is to come as markup, so the field starts with empty "html" and loses its plain
  // "text"; otherwise it would carry both.
  msg["html"] = "";
  msg.object().erase("text");
  kids.push_back(msg);
  kids.push_back(textButton("pbClose", "OK", 190, ErrorBoxHeight - 74, 140, 58, Green));
  return Art::named(Art::at(Art::clip(1, std::move(kids)), vX, vY), "mcErrorMsg");
}

// One clip in which each moving thing has a drawing per frame. The sun comes right after the hills
// in the list and so lies over them, then the letters and the greeting.
Json MenuBuilder::launch() {
  // Under half a second at the module's 24 frames a second: a greeting, not a wait before the map.
  const int frames = LaunchFrames;
  Json::Array kids = {Art::shape(Art::rect(0, 0, 1024, 768), 0x8ed1fc),
                      Art::shape("M0 560 C240 500 420 600 640 540 C820 490 940 540 1024 520 V768 "
                                 "H0 Z",
                                 0x9ee27a),
                      Art::shape("M0 640 C300 600 520 690 760 640 C880 615 960 640 1024 630 V768 "
                                 "H0 Z",
                                 0x6fcf5a)};
  // The sun rises over the hills.
  for (int f = 1; f <= frames; ++f) {
    // t reaches 1 two frames before the end, so the sun rests at the top for the last frames. It
    // climbs fast and slows down: at t = 0.5 it has covered three quarters of its way, y 560 - 285
    // = 275, and it stops at 180.
    double t = std::min(1.0, f / (frames - 2.0));
    double y = 560 - 380 * (1 - (1 - t) * (1 - t));
    kids.push_back(Art::span(Art::shape(Art::circle(820, y, 70), 0xffd54f), f, f));
  }
  // The name's letters pop in one after another, then the greeting.
  const std::string letters[] = {"O", "v", "a", "n"};
  const unsigned colors[] = {0xff7043, 0x7e57c2, Theme::Sky, 0x66bb6a};
  for (int i = 0; i < 4; ++i) {
    // Each letter is a symbol of its own because popIn() places a symbol by name. The letters
    // stand 170 apart from 172 to 852, centred on the stage. The start frame uses whole division,
    // so the letters start in pairs: two at frame 1, two at frame 2.
    std::string sym = "Launch_" + letters[i];
    mModule->symbol(sym) = Art::clip(
        1, {Art::at(Art::text(letters[i], 170, Art::lineHeight(160),
                              {160, Art::darker(colors[i], 0.35), true, "center"}),
                    4, 8),
            Art::text(letters[i], 170, Art::lineHeight(160), {160, colors[i], true, "center"})});
    for (auto& p : Art::popIn(sym, 172 + i * 170, 190, 170, 200, frames, 1 + i / 2))
      kids.push_back(p);
  }
  // The greeting comes in at half the clip's length and stays to the last frame, when the letters
  // are already on their way.
  kids.push_back(Art::span(Art::at(Art::text("English for little ones", 1024, Art::lineHeight(40),
                                             {40, Theme::White, true, "center"}),
                                   0, 420),
                           frames / 2, frames));
  Json clip = Art::clip(frames, std::move(kids));
  clip["loop"] = false;
  return Art::named(clip, "mcLaunch");
}

// Both versions share the ring of dots. Portrait lifts it to y 340 and writes the text below;
// landscape keeps it at the stage's middle, 384, and writes the text to its right.
Json MenuBuilder::loading(bool vPortrait) {
  const int frames = 12;
  Json::Array kids = {Art::shape(Art::rect(0, 0, 1024, 768), Theme::Lavender)};
  double cx = 512, cy = vPortrait ? 340 : 384;
  for (int f = 1; f <= frames; ++f)
    for (int i = 0; i < 8; ++i) {
      double a = i * M_PI / 4;
      // Spreads eight dots over twelve frames by whole division: frames 1 and 2 light dot 0, frame
      // 3 dot 1, frame 4 dot 2, and frame 12 dot 7. So the light goes round once per loop and
      // starts again without a jump.
      int lit = (f - 1) * 8 / frames;
      unsigned c = i == lit ? Purple : Art::lighter(Purple, 0.6);
      kids.push_back(Art::span(
          Art::shape(Art::circle(cx + 54 * std::cos(a), cy + 54 * std::sin(a), i == lit ? 16 : 12),
                     c),
          f, f));
    }
  if (vPortrait)
    kids.push_back(Art::at(Art::text("Loading...", 1024, Art::lineHeight(40), Heading), 0, 430));
  else
    kids.push_back(Art::at(
        Art::text("Loading...", 300, Art::lineHeight(40), {40, Purple, true, "left"}), 600, 360));
  Json clip = Art::clip(frames, std::move(kids));
  clip["autoplay"] = true;
  return Art::named(clip, vPortrait ? "mcLoading_Portrait" : "mcLoading_Landscape");
}

// The first loop over the levels draws the bands, collects the places of the units in road and
// sets the signs aside. Then come the stones, the signs and last the unit buttons with their
// stars. This order decides what covers what.
Json MenuBuilder::map() {
  double height = mapHeight();
  Json::Array kids = {Art::shape(Art::rect(0, 0, 1024, height), Theme::MapSky)};
  // Where the units stand in a band: a winding road from left to right and back.
  const double ux[] = {170, 400, 630, 860};
  const double uy[] = {222, 160, 222, 160};
  std::vector<std::pair<double, double>> road;
  // The signs go over the road, which climbs past them to the next level.
  Json::Array signs;
  for (const auto& level : mCourse.levels) {
    // Counted from the map's lower end, so a level's number fixes its band: level 1 fills the last
    // LevelHeight units. The numbers should run from 1 without gaps, or a strip of bare sky shows.
    double top = height - level.number * LevelHeight;
    bool flip = level.number % 2 == 0;
    unsigned band = Art::lighter(level.color, 0.45);
    kids.push_back(Art::shape(Art::rect(0, top, 1024, LevelHeight), band));
    kids.push_back(Art::shape("M0 " + std::to_string(top + 300) + " C260 " +
                                  std::to_string(top + 250) + " 520 " + std::to_string(top + 340) +
                                  " 1024 " + std::to_string(top + 290) + " V" +
                                  std::to_string(top + LevelHeight) + " H0 Z",
                              Art::lighter(level.color, 0.2)));
    for (int u = 0; u < 4; ++u) {
      // Even levels run from right to left. Level 1 ends at x 860 and level 2 begins there, so the
      // road goes straight up between them instead of crossing the stage.
      int i = flip ? 3 - u : u;
      road.push_back({ux[i], top + uy[i]});
    }
    // The level's sign and its video and audio buttons.
    signs.push_back(
        Art::shape(Art::roundRect(24, top + 24, 420, 64, 32), Art::darker(level.color, 0.35)));
    signs.push_back(Art::shape(Art::roundRect(24, top + 18, 420, 64, 32), Theme::White));
    const std::string sign = "Level " + std::to_string(level.number) + " · " + level.theme;
    const double signSize = TextFit::size(sign, 400, 28, 18);
    // A smaller sign is moved down by half of what its font lost, so it stays in the middle of the
    // pill: at size 18 that is (28 - 18) / 2 = 5 units.
    signs.push_back(Art::at(Art::text(sign, 400, Art::lineHeight(signSize),
                                      {signSize, Art::darker(level.color, 0.55), true, "center"}),
                            34, top + 26 + (28 - signSize) / 2));
    std::string l = std::to_string(level.number);
    signs.push_back(iconButton("pbVideo_" + l, picture("Icon_Video", "🎬", 50), 464, top + 10, 80,
                               Theme::White));
    signs.push_back(iconButton("pbAudio_" + l, picture("Icon_Audio", "🎵", 50), 556, top + 10, 80,
                               Theme::White));
  }
  // The road: white stepping stones between the units, in course order.
  for (std::size_t i = 0; i + 1 < road.size(); ++i) {
    auto [x1, y1] = road[i];
    auto [x2, y2] = road[i + 1];
    // A stone about every 34 units. From (170, 222) to (400, 160) the way is 238 units, which
    // makes seven steps and six stones: both ends are left out, as the unit buttons stand there.
    double len = std::hypot(x2 - x1, y2 - y1);
    int steps = static_cast<int>(len / 34);
    for (int s = 1; s < steps; ++s) {
      double t = static_cast<double>(s) / steps;
      kids.push_back(
          Art::shape(Art::circle(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t, 8), Theme::White, 0.85));
    }
  }
  for (auto& sign : signs) kids.push_back(std::move(sign));
  // n walks through road in the order in which the first loop filled it, four places per level.
  // That holds as long as each level has four units; with another number, the later buttons would
  // stand at the wrong places.
  std::size_t n = 0;
  for (const auto& level : mCourse.levels)
    for (const auto& unit : level.units) {
      // Three stars for each of the unit's activities.
      int maxStars = 3 * static_cast<int>(unit.kinds.size());
      // Rounded up, so that two rows are enough: a unit with five kinds has 15 stars, eight in the
      // first row and seven in the second.
      int perRow = (maxStars + 1) / 2;
      auto [cx, cy] = road[n++];
      std::string suffix = std::to_string(level.number) + "_" + std::to_string(unit.number);
      Art::ButtonLook b;
      b.width = UnitSize;
      b.round = true;
      b.face = level.color;
      Json button = Art::button(*mModule, b);
      // Refers to the list inside button, so whatever belongs to the button must be added before
      // it is moved into the map below.
      auto& parts = button["children"].array();
      // The picture and the name after the disabled frame's veil, so that a locked unit's name
      // reads as well as an open one's; the picture alone fades.
      std::string pic = picture("MapUnit_" + std::to_string(unit.number), unit.words[0].emoji, 60);
      // Frames 1 to 3 show the picture at full strength and frame 4, the disabled one, shows the
      // faded copy. A unit needs at least one word, as the first one gives the picture.
      Json bright = Art::at(Art::use(pic), (UnitSize - 60) / 2, 10);
      parts.push_back(Art::span(bright, 1, 3));
      Json faded = Art::span(bright, 4, 4);
      faded["alpha"] = 0.45;
      parts.push_back(faded);
      UnitLabel label = unitLabel(unit.theme);
      parts.push_back(Art::at(Art::text(unit.theme, label.w, Art::lineHeight(label.size),
                                        {label.size, Ink, true, "center"}),
                              (UnitSize - label.w) / 2, label.y));
      // A padlock on the disabled frames: the unit opens when the one before it is done.
      parts.push_back(Art::span(Art::at(Art::use(picture("Icon_Lock", "🔒", 44)), 92, -4), 4, 4));
      // The unit's number on a badge.
      parts.push_back(Art::shape(Art::circle(18, 18, 20), Theme::White));
      parts.push_back(Art::at(Art::text(std::to_string(unit.number), 40, Art::lineHeight(20),
                                        {20, Art::darker(level.color, 0.62), true, "center"}),
                              -2, 3));
      kids.push_back(Art::named(Art::at(std::move(button), cx - 68, cy - 68), "pbUnit_" + suffix));
      const double star = StarSize, step = StarSize + 3;
      // The box leaves the same margin on both sides: 7 left, perRow steps less the last gap of 3,
      // and 7 right come to perRow * step + 11. In height, 6 above and below give 2 * step + 9.
      double w = perRow * step + 11, h = 2 * step + 9;
      Json::Array stars = {Art::shape(Art::roundRect(0, 0, w, h, 18), Theme::White, 0.85)};
      for (auto& s : Art::stars(*mModule, maxStars, perRow, 7, 6, star, 3, maxStars + 1))
        stars.push_back(s);
      // One frame more than there are stars, since the first shows none: frame 1 + k stands for k
      // stars. The clip must not loop, as its frame holds a score and isn't a film.
      Json starClip = Art::clip(maxStars + 1, std::move(stars));
      starClip["loop"] = false;
      kids.push_back(Art::named(Art::at(std::move(starClip), cx - w / 2, cy + UnitSize / 2 + 4),
                                "mcStar_" + suffix));
    }
  kids.push_back(Art::at(
      Art::text(mCourse.title, 1024, Art::lineHeight(56), {56, Purple, true, "center"}), 0, 50));
  Json clip = Art::clip(1, std::move(kids));
  // Placed at its lowest position: level 1 at the bottom of the screen.
  return Art::named(Art::at(std::move(clip), 0, 768 - height), "mcMap");
}

// Returns the label's box and font size together, because the width depends on how low the line
// lies in the circle.
MenuBuilder::UnitLabel MenuBuilder::unitLabel(const std::string& vTheme) {
  // One line under the picture, as wide as the circle is at the line's lower edge.
  UnitLabel l;
  l.y = 74;
  // below is how far the line's lower edge lies under the circle's middle, and the width is the
  // circle's chord at that depth. For example, r = 68 and below = 32 give 2 x 60 = 120. The line
  // must end inside the circle, or the root has no real value.
  const double r = UnitSize / 2, below = l.y + Art::lineHeight(UnitLabelSize) - r;
  l.w = std::floor(2 * std::sqrt(r * r - below * below));
  l.size = TextFit::size(vTheme, l.w - 8, UnitLabelSize, 12);
  // A theme set in a smaller font gets a lower line; half the difference is added to y, so it
  // stays in the middle of the full line.
  l.y += (Art::lineHeight(UnitLabelSize) - Art::lineHeight(l.size)) / 2;
  return l;
}

// One clip with a frame for each unit of the course. The title, picture and cards are spanned to
// their unit's frame, while the veil, the panel and the close button have no span and are shared.
// The labels carry level and unit, as "Unit_1_2", and let the menu find a frame without counting.
Json MenuBuilder::activityPopup() {
  auto units = mCourse.units();
  int frames = static_cast<int>(units.size());
  Json::Array labels;
  Json::Array kids = {ArtPieces::veil(), ArtPieces::panel(62, 100, 900, 540, Purple)};
  for (int f = 1; f <= frames; ++f) {
    const CourseUnit& u = *units[static_cast<std::size_t>(f - 1)];
    labels.push_back(
        Json::Object{{"name", "Unit_" + std::to_string(u.level) + "_" + std::to_string(u.number)},
                     {"frame", f}});
    kids.push_back(Art::span(
        Art::at(Art::use(picture("Unit_" + std::to_string(u.number), u.words[0].emoji, 72)), 120,
                134),
        f, f));
    kids.push_back(
        Art::span(Art::at(Art::text("Unit " + std::to_string(u.number) + " · " + u.theme, 640,
                                    Art::lineHeight(40), {40, Purple, true, "left"}),
                          210, 142),
                  f, f));
    auto acts = mCourse.activitiesOf(u);
    double cw = 190, gap = 20;
    // Centres the row about x 512, whatever the number of cards: four take 4 x 190 + 3 x 20 = 820
    // units and start at 102. The panel spans 62 to 962, so a fifth card, with 1030 units, would
    // stick out on both sides.
    double left = 512 - (acts.size() * cw + (acts.size() - 1) * gap) / 2;
    for (std::size_t i = 0; i < acts.size(); ++i) {
      const CourseActivity& a = acts[i];
      double x = left + i * (cw + gap);
      Art::ButtonLook b;
      b.width = cw;
      b.height = 250;
      b.face = Art::lighter(Purple, 0.82);
      b.caption = Ink;
      b.picture = picture("Kind_" + std::to_string(a.kind->number), a.kind->icon, 130);
      b.pictureSize = 130;
      b.text = a.kind->title;
      // The title is fitted to the card's width less 8 units, so a long one shrinks rather than
      // running over its neighbours.
      b.fontSize = TextFit::size(a.kind->title, cw - 8, 26, 16);
      b.captionBelow = true;
      kids.push_back(Art::span(
          Art::named(Art::at(Art::button(*mModule, b), x, 240), "pbActivity_" + a.id), f, f));
      // Score: frames 1 to 4 hold 0 to 3 stars, frame 5 a tick for an activity without score.
      Json::Array score = Art::stars(*mModule, 3, 3, 0, 0, 54, 4, 4);
      score.push_back(Art::span(Art::shape(Art::circle(85, 27, 27), Green), 5, 5));
      score.push_back(Art::span(Art::shape(Art::tick(67, 10, 36), Theme::White), 5, 5));
      // Five frames for four scores and the tick. The clip doesn't loop, so it can be held on the
      // frame of its score.
      Json sc = Art::clip(5, std::move(score));
      sc["loop"] = false;
      kids.push_back(
          Art::span(Art::named(Art::at(std::move(sc), x + 8, 520), "mcScore_" + a.id), f, f));
    }
  }
  kids.push_back(ArtPieces::closeButton(*mModule, mPictures, 884, 92));
  Json clip = Art::clip(frames, std::move(kids));
  clip["labels"] = labels;
  clip["loop"] = false;
  return Art::named(clip, "mcPopup_Activity");
}

// Each level takes three frames: two pages of videos and one of audio pieces. f counts on through
// the levels, so level 2's audio page is frame 6. The menu reaches a page by its label, which
// makes the order here free to change.
Json MenuBuilder::mediaPopup() {
  Json::Array labels;
  Json::Array kids = {ArtPieces::veil(), ArtPieces::panel(82, 90, 860, 600, Orange)};
  int f = 0;
  for (const auto& level : mCourse.levels) {
    struct Page {
      std::string label, kind;
      int first, last;
    };
    std::string l = std::to_string(level.number);
    // A page has room for three rows. They start at y 200, 330 and 460, and the last ends at 570,
    // above the page buttons at 600. So the second page can take videos 4 to 6; more would need a
    // third page.
    std::vector<Page> pages = {{"Video_" + l, "Video", 1, 3},
                               {"Video_" + l + "_2", "Video", 4, VideosPerLevel},
                               {"Audio_" + l, "Audio", 1, AudiosPerLevel}};
    for (const auto& page : pages) {
      ++f;
      labels.push_back(Json::Object{{"name", page.label}, {"frame", f}});
      std::string title = (page.kind == "Video" ? "Videos · Level " : "Songs · Level ") + l;
      kids.push_back(
          Art::span(Art::at(Art::text(title, 860, Art::lineHeight(40), Heading), 82, 112), f, f));
      for (int item = page.first; item <= page.last; ++item) {
        // The same identifier ends the names of the row's four parts: box, bar, play and stream.
        // The menu can thus tell from a button which file it means.
        std::string m = mediaId(level.number, page.kind, item);
        double y = 200 + (item - page.first) * 130;
        kids.push_back(Art::span(
            Art::shape(Art::roundRect(120, y, 784, 110, 28), Art::lighter(Orange, 0.8)), f, f));
        kids.push_back(
            Art::span(Art::at(Art::use(picture(page.kind == "Video" ? "Icon_Video" : "Icon_Audio",
                                               page.kind == "Video" ? "🎬" : "🎵", 50)),
                              140, y + 30),
                      f, f));
        kids.push_back(
            Art::span(Art::at(Art::text(mediaTitle(level.theme, page.kind, item), 380,
                                        2 * Art::lineHeight(26) - 4, {26, Ink, true, "left"}),
                              206, y + 16),
                      f, f));
        Art::ButtonLook box;
        box.width = 100;
        box.height = 84;
        box.face = Theme::White;
        box.picture = picture("Icon_Download", "📥", 50);
        box.pictureSize = 50;
        box.selected = 0xffe082;
        box.selectable = true;
        Json boxArt = Art::button(*mModule, box);
        // A tick says "done": the box wears it once the file is stored (held off, frame 4), not
        // while the download is under way (selected), when its bar tells how far it has come.
        for (Json& kid : boxArt["children"].array())
          if (std::as_const(kid)["symbol"].asString() == "Badge_Tick") kid["from"] = kid["to"] = 4;
        kids.push_back(Art::span(
            Art::named(Art::at(std::move(boxArt), 600, y + 13), "cbDownload_" + m), f, f));
        // The download's bar along the bottom of its box: the menu shows it and widens its fill
        // while the bytes come.
        Json fill = Art::named(
            Art::clip(1, {Art::shape(Art::roundRect(0, 0, 76, 10, 5), Theme::Green)}), "xFill");
        // The fill is pushed after the pale track and so lies on it. Its shape starts at the
        // clip's own left edge, so when it's widened it grows to the right and its start stays
        // put.
        Json bar = Art::clip(
            1,
            {Art::shape(Art::roundRect(0, 0, 76, 10, 5), Art::lighter(Ink, 0.8)), std::move(fill)});
        kids.push_back(
            Art::span(Art::named(Art::at(std::move(bar), 612, y + 82), "mcProgress_" + m), f, f));
        kids.push_back(Art::span(
            iconButton("pbPlay_" + m, picture("Icon_Play", "▶️", 50), 712, y + 13, 84, Green),
            f, f));
        kids.push_back(Art::span(iconButton("pbStream_" + m, picture("Icon_Stream", "📡", 50), 808,
                                            y + 13, 84, Theme::Sky),
                                 f, f));
      }
      // These two buttons carry the same names on each level's pages. Their names don't say which
      // level is open; that has to come from the frame shown.
      if (page.label == "Video_" + l)
        kids.push_back(Art::span(textButton("pbNext", "More ▶", 704, 600, 200, 70, Purple), f, f));
      if (page.label == "Video_" + l + "_2")
        kids.push_back(Art::span(textButton("pbPrev", "◀ Back", 120, 600, 200, 70, Purple), f, f));
    }
  }
  kids.push_back(ArtPieces::closeButton(*mModule, mPictures, 880, 72));
  // After the loops f is the number of pages, which is the clip's length.
  Json clip = Art::clip(f, std::move(kids));
  clip["labels"] = labels;
  clip["loop"] = false;
  return Art::named(clip, "mcPopup_Media");
}

// A table of questions turned into frames. A new question needs just a row in it: its label,
// picture, buttons and frame follow from the loop. Its text has to fit the box of 520 x 110 units.
Json MenuBuilder::generalPopup() {
  struct Question {
    const char* label;
    const char* emoji;
    const char* text;
    bool yesNo;
  };
  const Question qs[] = {
      {"SignOut", "🚪", "Do you want to sign out?", true},
      {"Update", "✨", "A new version of Ovan is ready. Update now?", true},
      {"Download", "📥", "Download this video to watch it any time?", true},
      {"Wifi", "📶", "Videos need Wi-Fi or a cable without a data limit. Please connect to one.",
       false},
      {"Stream", "📡", "Watch this video now over the Internet?", false}};
  Json::Array labels;
  Json::Array kids = {ArtPieces::veil(), ArtPieces::panel(212, 200, 600, 360, Purple)};
  int f = 0;
  for (const auto& q : qs) {
    ++f;
    labels.push_back(Json::Object{{"name", q.label}, {"frame", f}});
    kids.push_back(Art::span(
        Art::at(Art::use(picture(std::string("Ask_") + q.label, q.emoji, 80)), 472, 226), f, f));
    kids.push_back(Art::span(Art::at(Art::text(q.text, 520, 110, Body), 252, 314), f, f));
    // The flag picks the buttons: two for a choice, a single OK otherwise. The close button below
    // has no span and so is there for each question.
    if (q.yesNo) {
      kids.push_back(Art::span(textButton("pbYes", "Yes", 282, 450, 200, 78, Green, 34), f, f));
      kids.push_back(Art::span(textButton("pbNo", "No", 542, 450, 200, 78, Red, 34), f, f));
    } else {
      kids.push_back(Art::span(textButton("pbOK", "OK", 412, 450, 200, 78, Green, 34), f, f));
    }
  }
  kids.push_back(ArtPieces::closeButton(*mModule, mPictures, 748, 176));
  Json clip = Art::clip(f, std::move(kids));
  clip["labels"] = labels;
  clip["loop"] = false;
  return Art::named(clip, "mcPopup");
}

// The holder is a black area of 800 x 450, the size of the display in videoPlayer(). The play and
// pause signs lie above it and the control bar below it, from y 570 to 660.
Json MenuBuilder::videoScreen() {
  Json::Array kids = {Art::shape(Art::rect(0, 0, 1024, 768), 0x1d1830)};
  kids.push_back(
      Art::named(Art::at(Art::clip(1, {Art::shape(Art::rect(0, 0, 800, 450), 0x000000)}), 112, 80),
                 "mcVideoHolder"));
  auto bigIcon = [&](const std::string& vName, const std::string& vEmoji) {
    // The names passed in begin with "Big", so these pictures are "Icon_BigPlay" and
    // "Icon_BigPause", 100 units in size, apart from the 50-unit "Icon_Play" of the media pop-up.
    std::string sym = "Big_" + vName;
    mModule->symbol(sym) =
        Art::clip(1, {Art::shape(Art::circle(80, 80, 80), Theme::White, 0.35),
                      Art::at(Art::use(picture("Icon_" + vName, vEmoji, 100)), 30, 30)});
    // The sign is 160 wide and stands at 432, 225, so its middle is 512, 305. That's the middle of
    // the holder too: 112 + 400 and 80 + 225.
    Json c = Art::clip(12, Art::popIn(sym, 432, 225, 160, 160, 12));
    c["loop"] = false;
    // The sign stays over the picture once played: a tap on it reaches the video area below.
    c["mouseEnabled"] = false;
    c["mouseChildren"] = false;
    return c;
  };
  kids.push_back(Art::named(bigIcon("BigPlay", "▶️"), "mcPlayAnimation"));
  kids.push_back(Art::named(bigIcon("BigPause", "⏸️"), "mcPauseAnimation"));
  Json::Array bar = {Art::shape(Art::roundRect(0, 0, 600, 24, 12), 0x5a5275)};
  Json progress =
      Art::named(Art::clip(1, {Art::shape(Art::roundRect(0, 0, 600, 24, 12), Theme::Gold)}),
                 "mcVideoProgress");
  // Starts empty. The shape begins at the clip's left edge, so a scale between 0 and 1 fills the
  // bar from the left by the share of the video played.
  progress["scaleX"] = 0.0;
  bar.push_back(progress);
  Art::ButtonLook knob;
  knob.width = 44;
  knob.round = true;
  knob.face = Theme::White;
  // The knob is 44 wide and drawn from its corner, so -22 puts its middle on the bar's start. In
  // height, -10 + 22 = 12 is the middle of the 24-unit bar. Whoever moves it has to take off these
  // 22 units.
  bar.push_back(Art::named(Art::at(Art::button(*mModule, knob), -22, -10), "hsVideoDrag"));
  Art::ButtonLook track;
  track.width = 600;
  track.height = 44;
  track.face = Theme::White;
  // The bar is just 24 units high; this area makes it 44 for a finger. It is nearly clear rather
  // than hidden, so that it still takes taps.
  Json hot = Art::named(Art::at(Art::button(*mModule, track), 0, -10), "hsVideoProgress");
  hot["alpha"] = 0.01;
  bar.push_back(hot);
  Art::TextLook time{26, Theme::White, true, "center"};
  Json::Array control = {
      Art::shape(Art::roundRect(0, 0, 860, 90, 30), 0x3b3355),
      Art::named(Art::at(Art::text("00:00", 100, Art::lineHeight(26), time), 10, 24),
                 "tfPlayedTime"),
      Art::named(Art::at(Art::clip(1, std::move(bar)), 130, 34), "mcVideoBar"),
      Art::named(Art::at(Art::text("00:00", 100, Art::lineHeight(26), time), 750, 24),
                 "tfLeftTime")};
  kids.push_back(Art::named(Art::at(Art::clip(1, std::move(control)), 82, 570), "mcVideoControl"));
  kids.push_back(ArtPieces::closeButton(*mModule, mPictures, 920, 14));
  return Art::named(Art::clip(1, std::move(kids)), "mcVideoPlayer");
}

// Returns four separate pieces, not one clip, so that the input stays a direct child of the form
// and each piece gets its own span. The group reaches from vY - 8 to vY + 80: the label on top,
// then a box 52 high with the input 6 units inside it.
Json::Array MenuBuilder::field(const std::string& vName, const std::string& vLabel, double vX,
                               double vY, double vW, int vTab) {
  // Decided by the name alone: "tfInput_password" and "tfInput_password2" both hide what is typed.
  // A new secret field must have "password" in its name.
  bool password = vName.find("password") != std::string::npos;
  Json input = Art::named(Art::at(Art::input(vW - 24, 40, 26, password), vX + 12, vY + 34), vName);
  input["tabIndex"] = vTab;
  return {Art::at(Art::text(vLabel, vW, Art::lineHeight(22), Label), vX + 6, vY - 8),
          Art::shape(Art::roundRect(vX, vY + 28, vW, 52, 18), Theme::White),
          Art::outline(Art::roundRect(vX, vY + 28, vW, 52, 18), Art::lighter(Purple, 0.3), 3),
          input};
}

// Built like a field: a label, a button 52 high at y 28 and the chosen country on it. The list is
// hidden and opens at y 84, four units under the button. The clip's name tells which value it
// stands for.
Json MenuBuilder::countryGroup(double vX, double vY) {
  double w = 340;
  Json::Array kids = {Art::at(Art::text("Country", w, Art::lineHeight(22), Label), 6, -12)};
  Art::ButtonLook drop;
  drop.width = w;
  drop.height = 52;
  drop.radius = 18;
  drop.face = Theme::White;
  drop.caption = Purple;
  Json dropButton = Art::named(Art::at(Art::button(*mModule, drop), 0, 28), "pbDroplist");
  // The prompt stands at the button's right end, beside the chosen country, never under it.
  dropButton["children"].array().push_back(Art::at(
      Art::text("Choose ▼", CountryPromptW, Art::lineHeight(22), {22, Purple, true, "right"}),
      w - CountryPromptW - 10, (52 - Art::lineHeight(22)) / 2));
  kids.push_back(dropButton);
  // The country's text is a sibling over the button, not its child. It starts at 10 and ends 2
  // units before the prompt, which begins at w - CountryPromptW - 10; hence the 22 taken off its
  // width.
  kids.push_back(Art::named(
      Art::at(Art::text("", w - CountryPromptW - 22, Art::lineHeight(24), {24, Ink, false, "left"}),
              10, 28 + (52 - Art::lineHeight(24)) / 2),
      "tfOption"));
  // The drop list: a scroll view and the list it shows, which the menu moves into it. It ends
  // above the card's lower edge.
  double viewH = CountryListHeight, barW = 36;
  Art::ButtonLook trackLook;
  trackLook.width = barW;
  trackLook.height = viewH;
  trackLook.radius = 18;
  trackLook.face = Theme::Mist;
  Art::ButtonLook thumbLook;
  thumbLook.width = barW;
  thumbLook.height = 70;
  thumbLook.radius = 18;
  thumbLook.face = Purple;
  // The track comes first and the thumb over it, both from the top. The bar stands at the list's
  // right edge, and the entries are made narrower by its width so that they don't run under it.
  Json bar =
      Art::named(Art::at(Art::clip(1, {Art::named(Art::button(*mModule, trackLook), "xTrack"),
                                       Art::named(Art::button(*mModule, thumbLook), "xThumb")}),
                         w - barW, 0),
                 "xVScrollBar");
  Json view = Art::named(Art::clip(1, {}), "xView");
  Json base =
      Art::named(Art::clip(1, {Art::shape(Art::roundRect(0, 0, w, viewH, 16), Theme::White),
                               Art::outline(Art::roundRect(0, 0, w, viewH, 16), Purple, 3)}),
                 "xBase");
  Json scroll = Art::named(Art::clip(1, {base, view, bar}), "svContent");
  Json::Array entries;
  double y = 0;
  for (const auto& c : mCourse.countries) {
    // The name carries the country's id, not its position in the list, so the countries can be
    // sorted anew without changing what a tap means.
    Json t = Art::named(
        Art::at(Art::text(c.name, w - barW - 24, Art::lineHeight(26), {26, Ink, false, "left"}), 12,
                y),
        "ctOption_" + std::to_string(c.id));
    // Drops the mouse setting that came with the text, since an entry, unlike a plain caption, has
    // to be tapped.
    t.object().erase("mouseEnabled");
    entries.push_back(t);
    y += Art::lineHeight(26);
  }
  Json content = Art::named(Art::clip(1, std::move(entries)), "mcContent");
  Json list = Art::named(Art::at(Art::clip(1, {scroll, content}), 0, 84), "mcDroplist");
  list["visible"] = false;
  kids.push_back(list);
  return Art::named(Art::at(Art::clip(1, std::move(kids)), vX, vY), "mcInput_country_id");
}

// Builds five rows from a table of keys and centres each by its own width. The part after "pbKey_"
// is the key's name, which can differ from its caption: "Decimal" shows a point. The board is 300
// high at y 468, so it ends at the stage's lower edge, 768.
Json MenuBuilder::keyboard() {
  const double pitch = 72, keyW = 66, keyH = 52, rowH = 58;
  struct Key {
    std::string name, caption;
    double units;
  };
  auto k = [](const std::string& n, const std::string& c, double u = 1) { return Key{n, c, u}; };
  std::vector<std::vector<Key>> rows(5);
  for (char c : std::string("1234567890"))
    rows[0].push_back(k(std::string(1, c), std::string(1, c)));
  rows[0].insert(rows[0].end(), {k("Minus", "–"), k("Plus", "+"), k("Backspace", "⌫", 2)});
  for (char c : std::string("qwertyuiop"))
    rows[1].push_back(k(std::string(1, c), std::string(1, c)));
  rows[1].insert(rows[1].end(), {k("Multiply", "×"), k("Divide", "÷"), k("Equal", "=")});
  for (char c : std::string("asdfghjkl"))
    rows[2].push_back(k(std::string(1, c), std::string(1, c)));
  rows[2].insert(rows[2].end(),
                 {k("At", "@"), k("Dash", "-"), k("Underscore", "_"), k("Enter", "Enter", 2)});
  rows[3].push_back(k("Caps", "Caps", 1.5));
  for (char c : std::string("zxcvbnm")) rows[3].push_back(k(std::string(1, c), std::string(1, c)));
  rows[3].insert(rows[3].end(),
                 {k("Comma", ","), k("Decimal", "."), k("BiggerThan", ">"), k("SmallThan", "<")});
  // "_" has one key, "Underscore": the low line key "LL" would show the same caption again.
  rows[4] = {k("v1", "|"),
             k("CA", "^"),
             k("GA", "`"),
             k("LeftBracket", "("),
             k("Spacebar", "space", 5),
             k("RightBracket", ")"),
             k("Close", "Close", 2)};
  // The maths keys in a colour of their own, so that Minus (an en dash) and Dash (a hyphen)
  // are told apart by more than their length.
  const std::set<std::string> maths = {"Plus",  "Minus",      "Multiply", "Divide",
                                       "Equal", "BiggerThan", "SmallThan"};
  Json::Array kids = {Art::shape(Art::roundRect(0, 0, 1024, 300, 24), 0x5e4b8b)};
  for (std::size_t r = 0; r < rows.size(); ++r) {
    double units = 0;
    for (const auto& key : rows[r]) units += key.units;
    // Centres the row. The last key has no gap behind it, so the gap of 6 units is given back: the
    // first row has 14 units, 1008 wide, and starts at (1024 - 1008 + 6) / 2 = 11.
    double x = (1024 - units * pitch + (pitch - keyW)) / 2;
    for (const auto& key : rows[r]) {
      Art::ButtonLook b;
      // A wide key also covers the gaps it bridges: two units give 66 + 72 = 138, exactly two keys
      // and the gap between them, so that columns stay in line.
      b.width = keyW + (key.units - 1) * pitch;
      b.height = keyH;
      b.radius = 12;
      // The order of the tests matters, as the maths keys have long names too and would turn lilac
      // in the second one. "Plus" gets the maths colour, "At" and "Enter" lilac, "1" and "q"
      // white.
      b.face = maths.count(key.name)                  ? MathsKey
               : key.units > 1 || key.name.size() > 1 ? 0xb39ddb
                                                      : Theme::White;
      b.caption = Ink;
      b.text = key.caption;
      // size() counts bytes, not characters: the backspace sign takes three in UTF-8 and so gets
      // 22, like "Caps", while "|" gets 28.
      b.fontSize = maths.count(key.name) ? 34 : key.caption.size() > 2 ? 22 : 28;
      double y = 10 + r * rowH;
      kids.push_back(Art::named(Art::at(Art::button(*mModule, b), x, y), "pbKey_" + key.name));
      // A letter has two buttons at the same place, "pbKey_q" and "pbKey_Q", and the capital
      // starts hidden. Both come from the same look with just the text changed, so nothing jumps
      // when one takes the other's place.
      bool letter = key.name.size() == 1 && key.name[0] >= 'a' && key.name[0] <= 'z';
      if (letter) {
        std::string upper(1, static_cast<char>(key.name[0] - 'a' + 'A'));
        b.text = upper;
        Json up = Art::named(Art::at(Art::button(*mModule, b), x, y), "pbKey_" + upper);
        up["visible"] = false;
        kids.push_back(up);
      }
      x += key.units * pitch;
    }
  }
  Json clip = Art::named(Art::at(Art::clip(1, std::move(kids)), 0, 468), "mcWgtKeyboard");
  clip["visible"] = false;
  return clip;
}

// A frame per hint, labelled "Hint_1" and "Hint_2". The numbers match the "pbHint_" buttons in
// forms(), which put 1 beside passwords and 2 beside e-mail fields, so the texts can't be
// reordered alone.
Json MenuBuilder::hintBox() {
  Json::Array kids = {ArtPieces::panel(0, 0, 460, 250, 0xffb300)};
  const char* hints[] = {"Your password needs at least 8 letters or numbers.",
                         "Use the e-mail address you check every day."};
  for (int h = 1; h <= 2; ++h)
    kids.push_back(Art::span(Art::at(Art::text(hints[h - 1], 400, 120, Body), 30, 30), h, h));
  kids.push_back(textButton("pbClose", "OK", 160, 170, 140, 58, Green));
  Json clip = Art::clip(2, std::move(kids));
  clip["labels"] = Json::Array{Json::Object{{"name", "Hint_1"}, {"frame", 1}},
                               Json::Object{{"name", "Hint_2"}, {"frame", 2}}};
  clip["loop"] = false;
  Json placed = Art::named(Art::at(std::move(clip), 282, 110), "mcHint");
  return placed;
}

// One clip holds the forms, each on the frame that formFrames() gives it. The background and the
// card are shared, and the hint, error box and keyboard are pushed last so that they lie over
// whichever form is open.
Json MenuBuilder::forms() {
  int frames = 13;
  Json::Array labels;
  // The card ends at 14 + 448 = 462 and the keyboard starts at 468, so an open keyboard hides no
  // part of a form.
  Json::Array kids = {
      Art::shape(Art::rect(0, 0, 1024, 768), 0xe8f6ff),
      Art::shape("M0 600 C250 560 500 640 760 600 C880 580 960 600 1024 590 V768 H0 Z", 0xbfe9a8),
      ArtPieces::panel(92, 14, 840, 448, Purple)};
  // Ties a piece to a single frame. Whatever a form shows must go through here, directly or by the
  // helpers below; a piece pushed straight into kids would appear on each form.
  auto at = [&](Json c, int f) { kids.push_back(Art::span(std::move(c), f, f)); };
  auto all = [&](const Json::Array& cs, int f) {
    for (const auto& c : cs) at(c, f);
  };
  auto title = [&](const std::string& t, int f) {
    at(Art::at(Art::text(t, 840, Art::lineHeight(40), Heading), 92, 34), f);
  };
  auto hint = [&](int n, double x, double y, int f) {
    Art::ButtonLook b;
    b.width = 48;
    b.round = true;
    b.face = 0xffb300;
    b.text = "?";
    b.fontSize = 28;
    // Not the button's caption: a caption beginning with "?" is replaced by the button's suffix.
    b.captionChild = false;
    at(Art::named(Art::at(Art::button(*mModule, b), x, y), "pbHint_" + std::to_string(n)), f);
  };
  // The name after "pbForm_" is the label of the form to open, so it has to be one that
  // formFrames() lists.
  auto link = [&](const std::string& form, const std::string& text, double x, double y, double w,
                  int f) {
    at(textButton("pbForm_" + form, text, x, y, w, 56, Theme::Sky, 24), f);
  };
  // A label without a branch below would leave just the empty card. Forms may reuse names such as
  // "pbSubmit" and "tfInput_email", since each stands on a frame of its own.
  for (const auto& ff : formFrames()) {
    labels.push_back(Json::Object{{"name", ff.label}, {"frame", ff.frame}});
    std::string form = ff.label;
    int f = ff.frame;
    if (form == "SignIn") {
      title("Welcome to Ovan!", f);
      at(Art::at(Art::use(picture("Mascot", "🦉", 110)), 130, 120), f);
      all(field("tfInput_email", "E-mail", 272, 110, 480, 1), f);
      all(field("tfInput_password", "Password", 272, 200, 480, 2), f);
      hint(1, 768, 234, f);
      at(textButton("pbSubmit", "Sign in", 372, 300, 280, 70, Green, 32), f);
      link("SignUp", "New here? Sign up", 152, 386, 340, f);
      link("ForgetPassword", "Forgot password?", 532, 386, 340, f);
    } else if (form == "SignUp") {
      title("Sign up", f);
      all(field("tfInput_first_name", "First name", 132, 90, 370, 1), f);
      all(field("tfInput_last_name", "Last name", 522, 90, 370, 2), f);
      // The fields with a hint end before their "?", so that it covers none of their text.
      all(field("tfInput_email", "E-mail", 132, 172, 312, 3), f);
      hint(2, 454, 206, f);
      all(field("tfInput_password", "Password", 132, 254, 312, 4), f);
      hint(1, 454, 288, f);
      all(field("tfInput_password2", "Password again", 132, 336, 370, 5), f);
      at(textButton("pbSubmit", "Sign up", 542, 300, 330, 66, Green, 32), f);
      link("SignIn", "I have an account", 542, 380, 330, f);
      // After the buttons, so that the open list lies over them.
      at(countryGroup(542, 172), f);
    } else if (form == "SignUpDone" || form == "ForgetPasswordDone") {
      title(form == "SignUpDone" ? "Thank you!" : "Look in your e-mail", f);
      at(Art::at(Art::use(picture("Icon_Mail", "📬", 120)), 452, 100), f);
      at(Art::at(
             Art::text(
                 form == "SignUpDone"
                     ? "Your account is ready. We have sent you an e-mail. Sign in to play!"
                     : "We have sent you a new password. Sign in with it, then choose your own.",
                 700, 110, Body),
             162, 232),
         f);
      link("SignIn", "Sign in", 382, 370, 260, f);
    } else if (form == "ForgetPassword") {
      title("Forgot your password?", f);
      at(Art::at(Art::text("Type your e-mail and we will send you a new password.", 700,
                           2 * Art::lineHeight(28) - 4, Body),
                 162, 96),
         f);
      all(field("tfInput_email", "E-mail", 272, 180, 480, 1), f);
      hint(2, 768, 214, f);
      at(textButton("pbSubmit", "Send", 372, 290, 280, 70, Green, 32), f);
      link("SignIn", "Back to sign in", 362, 380, 300, f);
    } else if (form == "ChangePassword") {
      title("Choose a new password", f);
      all(field("tfInput_password", "New password", 272, 110, 480, 2), f);
      hint(1, 768, 144, f);
      all(field("tfInput_password2", "New password again", 272, 200, 480, 1), f);
      at(textButton("pbSubmit", "Save", 372, 310, 280, 70, Green, 32), f);
    } else if (form == "CreateChild") {
      title("Who is going to play?", f);
      at(Art::at(Art::use(picture("Avatar_New", "🧒", 110)), 457, 96), f);
      all(field("tfInput_child_full_name", "Child's name", 272, 214, 480, 1), f);
      at(textButton("pbSubmit", "Add child", 372, 310, 280, 70, Green, 32), f);
      link("SelectChild", "Back to children", 362, 392, 300, f);
    } else if (form == "SelectChild") {
      title("Who is playing today?", f);
      const char* faces[] = {"🐻", "🐰", "🦊"};
      // Rows of 84 units every 94: they start at 108, 202 and 296, and the last ends at 380, just
      // above the link at 392. There is no room for a fourth.
      for (int i = 0; i < 3; ++i) {
        double y = 108 + i * 94;
        // The whole row is the child's start button, so that a row without a child is gone
        // with its button.
        Art::ButtonLook row;
        row.width = 720;
        row.height = 84;
        row.radius = 28;
        row.face = Art::lighter(Purple, 0.85);
        Json button = Art::button(*mModule, row);
        // Refers into button, so the picture and the "Play" sign have to be added before button is
        // moved into the form.
        auto& parts = button["children"].array();
        parts.push_back(
            Art::at(Art::use(picture("Avatar_" + std::to_string(i), faces[i], 64)), 18, 10));
        parts.push_back(Art::shape(Art::roundRect(538, 10, 164, 64, 28), Green));
        parts.push_back(Art::at(
            Art::text("Play ▶", 164, Art::lineHeight(28), {28, Theme::White, true, "center"}), 538,
            10 + (64 - Art::lineHeight(28)) / 2));
        at(Art::named(Art::at(std::move(button), 152, y), "pbStart_" + std::to_string(i)), f);
        // The child's name is a text beside the button, not inside it, and starts empty. Its
        // number is the row's, the same as in "pbStart_", which lets the two be filled or hidden
        // together.
        at(Art::named(Art::at(Art::text("", 420, 44, {30, Ink, true, "left"}), 250, y + 20),
                      "tfChild_" + std::to_string(i)),
           f);
      }
      link("CreateChild", "Add a child", 382, 392, 260, f);
    }
  }
  kids.push_back(hintBox());
  // Hides the piece just pushed, so each such line has to follow its own push directly. The
  // keyboard comes already hidden.
  kids.back()["visible"] = false;
  kids.push_back(errorBox(252, 90));
  kids.back()["visible"] = false;
  kids.push_back(keyboard());
  Json clip = Art::clip(frames, std::move(kids));
  clip["labels"] = labels;
  clip["loop"] = false;
  return Art::named(clip, "mcForm");
}

// mModule points at the local module while the pieces are drawn; the helpers add their pictures
// and symbols through it. It is cleared before the return, since it would otherwise point at an
// object that is gone.
ModuleFile MenuBuilder::build() {
  ModuleFile m("Ovan_Menu", ClassName);
  mModule = &m;
  m.addCursors();
  // A gentle tune in C major: two bars up, two bars home, played on and on under the menu.
  SoundMaker::Tune tune{{523.25, 659.25, 783.99, 659.25, 698.46, 880.0, 783.99, 0, 659.25, 587.33,
                         523.25, 587.33, 659.25, 523.25, 392.0, 0},
                        0.42,
                        0.16};
  // Sixteen notes of 0.42 seconds make a turn of 6.72 seconds, so four turns give a piece of about
  // 27 seconds.
  m.addSound("BGM.mp3", mSounds.music(tune, 4));
  // The order is the stacking: the map lies lowest, the forms cover the map and its pop-ups, and
  // the general questions come over the forms. The error box, the loading screens and the launch
  // picture are added after them, each over the ones before.
  Json::Array kids = {Art::shape(Art::rect(0, 0, 1024, 768), Theme::MapSky),
                      map(),
                      textButton("pbSignOut", "Sign out", 866, 12, 146, 60, Purple, 26),
                      ParentAreaBuilder(mCourse, m, mPictures).build(),
                      activityPopup(),
                      mediaPopup(),
                      videoScreen(),
                      forms(),
                      generalPopup()};
  // The same box as in the forms, placed for the whole stage: 252 centres its 520 units in 1024.
  Json error = errorBox(252, 234);
  kids.push_back(error);
  kids.push_back(loading(true));
  kids.push_back(loading(false));
  kids.push_back(launch());
  m.symbol("Main") = Art::clip(1, std::move(kids));
  mModule = nullptr;
  return m;
}

// A module of its own with just the cursors and the display, so it doesn't need mModule and can be
// called apart from build(). The display's size must stay that of "mcVideoHolder" in
// videoScreen().
ModuleFile MenuBuilder::videoPlayer() {
  ModuleFile m("VideoPlayer", "cOvan_VideoPlayer");
  m.addCursors();
  m.symbol("Main") =
      Art::clip(1, {Art::named(Json::Object{{"type", "video"}, {"width", 800}, {"height", 450}},
                               "xvideoDisplay")});
  return m;
}
