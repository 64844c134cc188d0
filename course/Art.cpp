// Shapes are built from SVG path data as the module format reads it; all sizes are stage units.
#include "Art.h"

#include "ModuleFile.h"
#include "Theme.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

// Writes a number with at most two decimals: 12.5 gives "12.5", 3 gives "3", and -0.001 gives "0"
// because "-0" is replaced. It also goes into symbol names, so sizes that agree to two decimals
// share a symbol.
std::string n(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  // The text still holds its decimal point here, which stops the loss of zeros: "100.00" becomes
  // "100." and then "100", never "1".
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

}  // namespace

std::string Art::hex(unsigned vColor) {
  char buf[8];
  // The mask keeps the result at six digits, which with the sign and the end mark fill the eight
  // bytes exactly.
  std::snprintf(buf, sizeof buf, "#%06x", vColor & 0xffffff);
  return buf;
}

// Blends each 8-bit channel by itself; 0 gives vA and 1 gives vB. For example, channel 0x4c (76)
// moved 0.18 towards 255 is 108.22, rounded to 108. Keep vT between 0 and 1: beyond that a channel
// can leave its eight bits and spill into its neighbour.
unsigned Art::mix(unsigned vA, unsigned vB, double vT) {
  auto ch = [&](int shift) {
    double a = (vA >> shift) & 255, b = (vB >> shift) & 255;
    return static_cast<unsigned>(std::lround(a + (b - a) * vT)) << shift;
  };
  return ch(16) | ch(8) | ch(0);
}

std::string Art::rect(double vX, double vY, double vW, double vH) {
  return "M" + n(vX) + " " + n(vY) + " H" + n(vX + vW) + " V" + n(vY + vH) + " H" + n(vX) + " Z";
}

std::string Art::roundRect(double vX, double vY, double vW, double vH, double vR) {
  // A radius above half the shorter side would make the corner arcs overlap. The light band of a
  // button 80 high with radius 24 is 24 high and asks for 14.4, so it gets 12.
  double r = std::min(vR, std::min(vW, vH) / 2);
  double x2 = vX + vW, y2 = vY + vH;
  return "M" + n(vX + r) + " " + n(vY) + " H" + n(x2 - r) + " A" + n(r) + " " + n(r) + " 0 0 1 " +
         n(x2) + " " + n(vY + r) + " V" + n(y2 - r) + " A" + n(r) + " " + n(r) + " 0 0 1 " +
         n(x2 - r) + " " + n(y2) + " H" + n(vX + r) + " A" + n(r) + " " + n(r) + " 0 0 1 " + n(vX) +
         " " + n(y2 - r) + " V" + n(vY + r) + " A" + n(r) + " " + n(r) + " 0 0 1 " + n(vX + r) +
         " " + n(vY) + " Z";
}

// Two half circles, because an SVG arc that ends where it starts draws nothing.
std::string Art::circle(double vCx, double vCy, double vR) {
  return "M" + n(vCx - vR) + " " + n(vCy) + " A" + n(vR) + " " + n(vR) + " 0 1 1 " + n(vCx + vR) +
         " " + n(vCy) + " A" + n(vR) + " " + n(vR) + " 0 1 1 " + n(vCx - vR) + " " + n(vCy) + " Z";
}

// Ten corners, 36 degrees apart, starting at the top. Even ones lie on the outer radius and odd
// ones on the inner, which gives five points.
std::string Art::star(double vCx, double vCy, double vOuter, double vInner) {
  std::string p;
  for (int i = 0; i < 10; ++i) {
    double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
    double r = i % 2 ? vInner : vOuter;
    p += (i ? " L" : "M") + n(vCx + r * std::cos(a)) + " " + n(vCy + r * std::sin(a));
  }
  return p + " Z";
}

// Six corners given as fractions of vS from the top left corner at vX, vY. The mark uses the full
// width, but only 0.1 to 0.95 of the height.
std::string Art::tick(double vX, double vY, double vS) {
  return "M" + n(vX) + " " + n(vY + vS * 0.55) + " L" + n(vX + vS * 0.18) + " " +
         n(vY + vS * 0.37) + " L" + n(vX + vS * 0.4) + " " + n(vY + vS * 0.6) + " L" +
         n(vX + vS * 0.82) + " " + n(vY + vS * 0.1) + " L" + n(vX + vS) + " " + n(vY + vS * 0.28) +
         " L" + n(vX + vS * 0.4) + " " + n(vY + vS * 0.95) + " Z";
}

std::string Art::cross(double vX, double vY, double vS) {
  // How far each bar's end is cut back along the sides. At size 100 this is 16, so the outline
  // runs from (16, 0) to the notch at (50, 34), then to (84, 0) and (100, 16), and so on round.
  double t = vS * 0.16;
  double c = vS / 2;
  // Two bars through the centre, drawn as one outline of twelve corners.
  return "M" + n(vX + t) + " " + n(vY) + " L" + n(vX + c) + " " + n(vY + c - t) + " L" +
         n(vX + vS - t) + " " + n(vY) + " L" + n(vX + vS) + " " + n(vY + t) + " L" + n(vX + c + t) +
         " " + n(vY + c) + " L" + n(vX + vS) + " " + n(vY + vS - t) + " L" + n(vX + vS - t) + " " +
         n(vY + vS) + " L" + n(vX + c) + " " + n(vY + c + t) + " L" + n(vX + t) + " " + n(vY + vS) +
         " L" + n(vX) + " " + n(vY + vS - t) + " L" + n(vX + c - t) + " " + n(vY + c) + " L" +
         n(vX) + " " + n(vY + t) + " Z";
}

Json Art::shape(const std::string& vPath, unsigned vFill, double vFillAlpha) {
  Json s = Json::Object{{"type", "shape"}, {"path", vPath}, {"fill", hex(vFill)}};
  // Written only when the fill is not opaque, which keeps the module file short.
  if (vFillAlpha < 1) s["fillAlpha"] = vFillAlpha;
  return s;
}

Json Art::outline(const std::string& vPath, unsigned vStroke, double vWidth) {
  return Json::Object{
      {"type", "shape"}, {"path", vPath}, {"stroke", hex(vStroke)}, {"strokeWidth", vWidth}};
}

// The text does not take the pointer, so a caption does not come between the pointer and the
// button under it.
Json Art::text(const std::string& vText, double vW, double vH, const TextLook& vLook) {
  Json style = Json::Object{{"font", Font},
                            {"size", vLook.size},
                            {"color", hex(vLook.color)},
                            {"bold", vLook.bold},
                            {"align", vLook.align}};
  return Json::Object{{"type", "text"},    {"text", vText},        {"width", vW},
                      {"height", vH},      {"style", style},       {"wordWrap", true},
                      {"multiline", true}, {"mouseEnabled", false}};
}

Json Art::use(const std::string& vSymbol) {
  return Json::Object{{"symbol", vSymbol}};
}

Json Art::clip(int vFrames, Json::Array vChildren) {
  return Json::Object{{"type", "clip"}, {"frames", vFrames}, {"children", std::move(vChildren)}};
}

Json Art::clipOnce(int vFrames, Json::Array vChildren) {
  Json c = clip(vFrames, std::move(vChildren));
  c["loop"] = false;
  return c;
}

// A zero is not written, so this places fresh children only: calling it with 0 on a child that
// already has an x or y leaves the old value there.
Json& Art::at(Json& vChild, double vX, double vY) {
  if (vX != 0) vChild["x"] = vX;
  if (vY != 0) vChild["y"] = vY;
  return vChild;
}

// Returns by value, so a temporary can be passed through nested calls without leaving a reference
// to a dead object.
Json Art::at(Json&& vChild, double vX, double vY) {
  Json c = std::move(vChild);
  at(c, vX, vY);
  return c;
}

Json Art::named(Json vChild, const std::string& vName) {
  vChild["name"] = vName;
  return vChild;
}

// Both ends are included and frames count from 1, so equal values show the child on a single
// frame.
Json Art::span(Json vChild, int vFrom, int vTo) {
  vChild["from"] = vFrom;
  vChild["to"] = vTo;
  return vChild;
}

// Adds children from back to front: faces frame by frame, then picture and caption on all frames,
// then the disabled veil and the tick badge. The shapes go into the module's library under names
// made from their sizes, so buttons of equal size share them.
Json Art::button(ModuleFile& vModule, const ButtonLook& b) {
  Json::Array kids;
  double w = b.width, h = b.round ? b.width : b.height;
  int frames = b.selectable ? 8 : 4;
  // The face, its light band and the selection ring, each one white symbol of the library.
  std::string geom = b.round ? "Round_" + n(w) : "Face_" + n(w) + "x" + n(h) + "r" + n(b.radius);
  // Drawn in white once and tinted at each placement, so one symbol such as "Face_300x100r24"
  // serves every colour and state.
  if (!vModule.has(geom))
    vModule.symbol(geom) = shape(
        b.round ? circle(w / 2, h / 2, w / 2) : roundRect(0, 0, w, h, b.radius), Theme::White);
  std::string band = "Band_" + n(w) + "x" + n(h) + "r" + n(b.radius);
  // Round or low buttons get no light band.
  bool banded = !b.round && h >= 60;
  if (banded && !vModule.has(band))
    vModule.symbol(band) =
        shape(roundRect(8, 5, w - 16, h * 0.3, b.radius * 0.6), Theme::White, 0.22);
  std::string ring = "Ring_" + geom;
  if (b.selectable && !vModule.has(ring))
    vModule.symbol(ring) = outline(
        b.round ? circle(w / 2, h / 2, w / 2) : roundRect(0, 0, w, h, b.radius), Theme::White, 6);
  auto place = [&](const std::string& sym, int from, int to, double dy, unsigned tint) {
    Json c = span(use(sym), from, to);
    if (dy != 0) c["y"] = dy;
    c["tint"] = hex(tint);
    kids.push_back(c);
  };
  for (int f = 1; f <= frames; ++f) {
    bool sel = f > 4;
    // Folds frames 5 to 8 onto the same four states: frame 7 is state 3, pressed, with the
    // selected colour.
    int state = (f - 1) % 4 + 1;
    unsigned base = sel ? b.selected : b.face;
    unsigned col = state == 2 ? lighter(base, 0.18) : state == 3 ? darker(base, 0.12) : base;
    // Disabled faces move 70 percent towards grey but keep a hint of their own colour.
    if (state == 4) col = mix(base, 0xc8c8c8, 0.7);
    // Pressed faces sink onto their shadow.
    if (state != 3) place(geom, f, f, 6, darker(col, 0.3));
    // The shadow lies 6 lower than the face. A pressed face drops by 4 and has no shadow, and the
    // band and the ring must drop by the same 4 to stay on it.
    place(geom, f, f, state == 3 ? 4 : 0, col);
    if (banded && state != 4) {
      Json c = span(use(band), f, f);
      if (state == 3) c["y"] = 4;
      kids.push_back(c);
    }
    if (sel) place(ring, f, f, state == 3 ? 4 : 0, Theme::Ring);
  }
  double capH = lineHeight(b.fontSize);
  if (!b.picture.empty()) {
    double ps = b.pictureSize > 0 ? b.pictureSize : std::min(w, h) * 0.7;
    // With a caption below, picture and caption are centred as one block. For a height of 150, a
    // picture of 80 and font size 30, the caption takes 53, so the picture starts at 8.5 and ends
    // at 88.5, just above the caption at 91.
    double py = b.captionBelow ? (h - ps - capH) / 2 : (h - ps) / 2;
    kids.push_back(at(use(b.picture), (w - ps) / 2, py));
  }
  if (!b.text.empty()) {
    TextLook look{b.fontSize, b.caption, true, "center"};
    double ty = b.captionBelow ? h - capH - 6 : (h - capH) / 2;
    Json t = at(text(b.text, w - 8, capH, look), 4, ty);
    if (b.captionChild) t = named(t, "xText");
    kids.push_back(t);
  }
  // Disabled frames: a light veil over the picture and caption.
  for (int f = 4; f <= frames; f += 4) {
    // The face symbol is reused untinted: white at half strength on frame 4, and also on frame 8
    // of a selectable button.
    Json veil = span(use(geom), f, f);
    veil["alpha"] = 0.5;
    kids.push_back(veil);
  }
  if (b.selectable) {
    // Selected frames: a tick badge in the top right corner.
    if (!vModule.has("Badge_Tick"))
      vModule.symbol("Badge_Tick") =
          clip(1, {shape(circle(18, 18, 18), Theme::Ring), shape(tick(6, 6, 24), 0x2e7d32)});
    // The badge is 36 wide, so it stands out 2 units beyond the right edge and the top.
    kids.push_back(at(span(use("Badge_Tick"), 5, 8), w - 34, -2));
  }
  Json c = clip(frames, std::move(kids));
  c["loop"] = false;
  return c;
}

std::string Art::starSymbol(ModuleFile& vModule, double vSize, bool vGold) {
  // Colour and size are both part of the name, so each combination is drawn once per module.
  std::string name = std::string(vGold ? "Star_Gold_" : "Star_Grey_") + n(vSize);
  if (!vModule.has(name)) {
    double c = vSize / 2;
    vModule.symbol(name) =
        clip(1, {shape(star(c, c + 2, c, vSize / 4.4), vGold ? 0xc98a00 : 0x9e9e9e, 0.6),
                 shape(star(c, c, c, vSize / 4.4), vGold ? Theme::Gold : 0xe6e6e6)});
  }
  return name;
}

Json::Array Art::stars(ModuleFile& vModule, int vTotal, int vPerRow, double vX, double vY,
                       double vSize, double vGap, int vLastFrame) {
  Json::Array a;
  std::string grey = starSymbol(vModule, vSize, false), gold = starSymbol(vModule, vSize, true);
  for (int i = 0; i < vTotal; ++i) {
    // Rows fill from the left: with five per row, star 7 sits in column 2 of row 1, counting from
    // 0. vPerRow must not be 0.
    double x = vX + (i % vPerRow) * (vSize + vGap), y = vY + (i / vPerRow) * (vSize + vGap);
    a.push_back(at(span(use(grey), 1, vLastFrame), x, y));
    // A star that would turn gold after the last frame stays grey, as its span would end before it
    // began. With five stars and four frames, only the first three get a gold one.
    if (i + 2 <= vLastFrame) a.push_back(at(span(use(gold), i + 2, vLastFrame), x, y));
  }
  return a;
}

// Starting after vFirst - 1 empty frames lets callers stagger several symbols in one clip. If
// vFirst is past vFrames, the result is empty.
Json::Array Art::popIn(const std::string& vSymbol, double vX, double vY, double vW, double vH,
                       int vFrames, int vFirst) {
  Json::Array a;
  for (int f = vFirst; f <= vFrames; ++f) {
    // Reaches 1 eight frames after vFirst; the placements after that stay at full size.
    double t = std::min(1.0, (f - vFirst) / 8.0);
    // Grows from 40% to 115% in the first frames, then settles at full size.
    double s = t < 0.7 ? 0.4 + 0.75 * (t / 0.7) : 1.15 - 0.15 * ((t - 0.7) / 0.3);
    Json c = span(use(vSymbol), f, f);
    // Scaling works from the top left corner, so the position is shifted to hold the centre still.
    // A width of 700 at scale 0.4 moves right by 210, and a scale above 1 moves it left.
    c["x"] = vX + vW * (1 - s) / 2;
    c["y"] = vY + vH * (1 - s) / 2;
    c["scaleX"] = s;
    c["scaleY"] = s;
    a.push_back(c);
  }
  return a;
}

// Unlike text(), this leaves the pointer enabled, so that the user can click into the field, and
// sets no wrapping. Entries stop at 64 characters.
Json Art::input(double vW, double vH, double vSize, bool vPassword) {
  Json style = Json::Object{{"font", Font},
                            {"size", vSize},
                            {"color", hex(Theme::Ink)},
                            {"bold", false},
                            {"align", "left"}};
  Json t = Json::Object{{"type", "text"}, {"text", ""},    {"width", vW},   {"height", vH},
                        {"style", style}, {"input", true}, {"maxChars", 64}};
  if (vPassword) t["password"] = true;
  return t;
}
