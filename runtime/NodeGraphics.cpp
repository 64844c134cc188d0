// Pen drawing: each style change that follows some drawing starts a new part, so a part is drawn
// with one fill and one outline. Curves are kept as cubics and flattened for geometry.
#include "NodeGraphics.h"

#include <algorithm>
#include <cmath>

#include "Node.h"

namespace {

// Control point distance that makes four cubics a circle to within 0.03%.
constexpr double kArc = 0.5522847498;
// Each cubic adds this many points to its polygon, at t = 1/16, 2/16 and so on up to 1. The path
// keeps the exact cubic, so the step count affects only bounds and hit tests.
constexpr int kCurveSteps = 16;

// Versions count across all drawings: a new drawing at the address of an old one never
// matches the old one's kept pictures.
std::uint64_t gVersions = 0;

bool drawsSomething(const NodeGraphics::Part& p) {
  return std::any_of(p.path.begin(), p.path.end(),
                     [](const PathSegment& s) { return s.op != PathSegment::Op::Move; });
}

// A part with neither fill nor outline stays in the list, but empty(), bounds() and hits() pass
// over it.
bool shows(const NodeGraphics::Part& p) {
  return (p.fill || p.line) && drawsSomething(p);
}

Point cubicAt(Point a, Point b, Point c, Point d, double t) {
  double u = 1 - t;
  double k0 = u * u * u, k1 = 3 * u * u * t, k2 = 3 * u * t * t, k3 = t * t * t;
  return {k0 * a.x + k1 * b.x + k2 * c.x + k3 * d.x, k0 * a.y + k1 * b.y + k2 * c.y + k3 * d.y};
}

Rect partBounds(const NodeGraphics::Part& p) {
  bool any = false;
  double l = 0, t = 0, r = 0, b = 0;
  for (const auto& poly : p.polygons) {
    // A move that nothing follows draws nothing.
    if (poly.size() < 2) continue;
    for (const auto& q : poly) {
      // Seeding from the first point keeps the zeros above out of the box, which would otherwise
      // stretch to the origin.
      if (!any) {
        l = r = q.x;
        t = b = q.y;
        any = true;
      }
      l = std::min(l, q.x), r = std::max(r, q.x), t = std::min(t, q.y), b = std::max(b, q.y);
    }
  }
  if (!any) return {};
  // A thin line still covers about a pixel; an outline lies half outside its path.
  double grow = p.line ? std::max(p.line->width, 1.0) / 2 : 0;
  return {l - grow, t - grow, r - l + 2 * grow, b - t + 2 * grow};
}

// Counts crossings over all polygons of the part together, so a shape drawn inside another with
// the same fill cuts a hole. Starting j at the last point closes each polygon even when its path
// was left open.
bool evenOdd(const std::vector<std::vector<Point>>& vPolygons, Point v) {
  bool inside = false;
  for (const auto& poly : vPolygons) {
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
      const Point &a = poly[i], &b = poly[j];
      // The first test passes only when the ends lie on different sides of v.y, so the division
      // never meets a level edge, and a vertex shared by two edges is not counted twice.
      if ((a.y > v.y) != (b.y > v.y) && v.x < (b.x - a.x) * (v.y - a.y) / (b.y - a.y) + a.x)
        inside = !inside;
    }
  }
  return inside;
}

}  // namespace

void NodeGraphics::clear() {
  mParts.clear();
  mFill.reset();
  mLine.reset();
  mPen = {};
  mStyleChanged = true;
  changed();
}

void NodeGraphics::beginFill(unsigned vColor, double vAlpha) {
  mFill = Paint{vColor & 0xFFFFFFu, std::clamp(vAlpha, 0.0, 1.0)};
  restyle();
}

void NodeGraphics::endFill() {
  mFill.reset();
  restyle();
}

// Only a NaN width removes the outline. A width of 0 or less is kept as 0, which still shows and
// is measured as one pixel wide.
void NodeGraphics::lineStyle(double vWidth, unsigned vColor, double vAlpha) {
  if (std::isnan(vWidth))
    mLine.reset();
  else
    mLine = Line{std::max(0.0, vWidth), vColor & 0xFFFFFFu, std::clamp(vAlpha, 0.0, 1.0)};
  restyle();
}

void NodeGraphics::moveTo(double vX, double vY) {
  Part& p = current();
  mPen = {vX, vY};
  p.path.push_back({PathSegment::Op::Move, {mPen}});
  p.polygons.push_back({mPen});
  changed();
}

void NodeGraphics::lineTo(double vX, double vY) {
  // Must come before the pen moves: if a new part starts here, current() opens it at the old pen
  // position, where this line begins.
  Part& p = current();
  mPen = {vX, vY};
  p.path.push_back({PathSegment::Op::Line, {mPen}});
  p.polygons.back().push_back(mPen);
  changed();
}

void NodeGraphics::curveTo(double vControlX, double vControlY, double vAnchorX, double vAnchorY) {
  // The quadratic raised to the cubic that traces the same curve.
  Point c{vControlX, vControlY}, a{vAnchorX, vAnchorY};
  // From pen (0,0) with control (30,60) and anchor (60,0), the two cubic controls become (20,40)
  // and (40,40).
  Point c1{mPen.x + 2.0 / 3 * (c.x - mPen.x), mPen.y + 2.0 / 3 * (c.y - mPen.y)};
  Point c2{a.x + 2.0 / 3 * (c.x - a.x), a.y + 2.0 / 3 * (c.y - a.y)};
  cubicTo(c1, c2, a);
  changed();
}

// Leaves changed() to its callers, so a shape of several curves ends with one call for them. The
// pen must stay at the start point until the loop is done, since each step is computed from it.
void NodeGraphics::cubicTo(Point vControl1, Point vControl2, Point vEnd) {
  Part& p = current();
  p.path.push_back({PathSegment::Op::Cubic, {vControl1, vControl2, vEnd}});
  for (int i = 1; i <= kCurveSteps; ++i)
    p.polygons.back().push_back(
        cubicAt(mPen, vControl1, vControl2, vEnd, static_cast<double>(i) / kCurveSteps));
  mPen = vEnd;
}

void NodeGraphics::drawRect(double vX, double vY, double vWidth, double vHeight) {
  moveTo(vX, vY);
  lineTo(vX + vWidth, vY);
  lineTo(vX + vWidth, vY + vHeight);
  lineTo(vX, vY + vHeight);
  Part& p = current();
  p.path.push_back({PathSegment::Op::Close, {Point{vX, vY}}});
  p.polygons.back().push_back({vX, vY});
  mPen = {vX, vY};
  changed();
}

void NodeGraphics::drawRoundRect(double vX, double vY, double vWidth, double vHeight,
                                 double vEllipseWidth, double vEllipseHeight) {
  // Flipped to a positive size first, because the radii below are capped by half the size and a
  // negative one would lose its round corners.
  if (vWidth < 0) {
    vX += vWidth;
    vWidth = -vWidth;
  }
  if (vHeight < 0) {
    vY += vHeight;
    vHeight = -vHeight;
  }
  if (vEllipseHeight < 0) vEllipseHeight = vEllipseWidth;
  // The ellipse sizes are full diameters: 40 gives a radius of 20, but on a rectangle 30 wide it
  // is capped at 15.
  double rx = std::min(vEllipseWidth / 2, vWidth / 2),
         ry = std::min(vEllipseHeight / 2, vHeight / 2);
  // Written as a negation so that a NaN radius also falls back to square corners.
  if (!(rx > 0 && ry > 0)) {
    drawRect(vX, vY, vWidth, vHeight);
    return;
  }
  double r = vX + vWidth, b = vY + vHeight, kx = kArc * rx, ky = kArc * ry;
  moveTo(vX + rx, vY);
  lineTo(r - rx, vY);
  cubicTo({r - rx + kx, vY}, {r, vY + ry - ky}, {r, vY + ry});
  lineTo(r, b - ry);
  cubicTo({r, b - ry + ky}, {r - rx + kx, b}, {r - rx, b});
  lineTo(vX + rx, b);
  cubicTo({vX + rx - kx, b}, {vX, b - ry + ky}, {vX, b - ry});
  lineTo(vX, vY + ry);
  cubicTo({vX, vY + ry - ky}, {vX + rx - kx, vY}, {vX + rx, vY});
  Part& p = current();
  p.path.push_back({PathSegment::Op::Close, {Point{vX + rx, vY}}});
  changed();
}

void NodeGraphics::drawCircle(double vX, double vY, double vRadius) {
  double r = std::abs(vRadius), k = kArc * r;
  // A zero radius leaves the pen, the parts and the version as they were.
  if (r == 0) return;
  moveTo(vX + r, vY);
  cubicTo({vX + r, vY + k}, {vX + k, vY + r}, {vX, vY + r});
  cubicTo({vX - k, vY + r}, {vX - r, vY + k}, {vX - r, vY});
  cubicTo({vX - r, vY - k}, {vX - k, vY - r}, {vX, vY - r});
  cubicTo({vX + k, vY - r}, {vX + r, vY - k}, {vX + r, vY});
  Part& p = current();
  p.path.push_back({PathSegment::Op::Close, {Point{vX + r, vY}}});
  changed();
}

bool NodeGraphics::empty() const {
  return std::none_of(mParts.begin(), mParts.end(), shows);
}

Rect NodeGraphics::bounds() const {
  Rect r;
  for (const auto& p : mParts)
    if (shows(p)) r = r.united(partBounds(p));
  return r;
}

bool NodeGraphics::hits(Point vLocal) const {
  for (const auto& p : mParts) {
    if (!shows(p)) continue;
    // A filled part is tested by its shape alone, without its outline. An unfilled one is tested
    // by its padded box, so a point in the middle of an outlined circle counts as a hit.
    if (p.fill ? evenOdd(p.polygons, vLocal) : partBounds(p).contains(vLocal)) return true;
  }
  return false;
}

// Styles take effect here, at the next drawing call, so several style changes in a row open at
// most one part. The reference holds only until a later call adds a part to the vector.
NodeGraphics::Part& NodeGraphics::current() {
  if (!mParts.empty() && !mStyleChanged) return mParts.back();
  // A part that only moved the pen takes the new style instead of leaving an empty part.
  if (mParts.empty() || drawsSomething(mParts.back())) mParts.emplace_back();
  Part& p = mParts.back();
  p.fill = mFill;
  p.line = mLine;
  // A fresh part begins with a move to the pen, so lineTo and cubicTo can rely on polygons.back().
  // A reused part already has its moves.
  if (p.path.empty()) {
    p.path.push_back({PathSegment::Op::Move, {mPen}});
    p.polygons.push_back({mPen});
  }
  mStyleChanged = false;
  return p;
}

void NodeGraphics::restyle() {
  mStyleChanged = true;
  changed();
}

void NodeGraphics::changed() {
  mVersion = ++gVersions;
  mOwner.touch();
}
