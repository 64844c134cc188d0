// SVG path data parser: every command, relative or absolute, becomes moves, lines and cubics.
#include "PathData.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <stdexcept>

namespace {

// Turns path text into absolute segments, then flattens those into polygons for bounds and hit
// tests. The reader walks the text with one advancing position; parse asks it for a command, then
// for the numbers and flags that command takes. The pen, the subpath start and the last control
// point carry over between commands, so commands must be handled in text order. Arcs and
// quadratics become cubics, which leaves the flattening four kinds of segment to handle.
class PathReader {
 public:
  explicit PathReader(const std::string& s) : mText(s) {}

  void skipSeparators() {
    while (mPos < mText.size() &&
           (std::isspace(static_cast<unsigned char>(mText[mPos])) || mText[mPos] == ','))
      ++mPos;
  }
  bool atEnd() {
    skipSeparators();
    return mPos >= mText.size();
  }
  bool atCommand() {
    skipSeparators();
    return mPos < mText.size() && std::isalpha(static_cast<unsigned char>(mText[mPos])) &&
           mText[mPos] != 'e' && mText[mPos] != 'E';
  }
  // Call only after atCommand() has returned true: it has skipped the separators and checked that
  // a letter stands here.
  char command() { return mText[mPos++]; }
  // strtod takes the longest number it can, so numbers may touch: "10-5" reads as 10, then -5.
  double number() {
    skipSeparators();
    const char* start = mText.c_str() + mPos;
    char* end = nullptr;
    double v = std::strtod(start, &end);
    if (end == start) fail("a number");
    mPos += static_cast<std::size_t>(end - start);
    if (!std::isfinite(v)) fail("a finite number");
    return v;
  }
  // Reads a single digit, not a number, because flags may be packed: "0110" gives the flags 0 and
  // 1, and leaves 10 for the x that follows.
  bool flag() {
    skipSeparators();
    if (mPos < mText.size() && (mText[mPos] == '0' || mText[mPos] == '1'))
      return mText[mPos++] == '1';
    fail("an arc flag");
    return false;
  }
  [[noreturn]] void fail(const std::string& what) {
    throw std::invalid_argument("path data: expected " + what + " at character " +
                                std::to_string(mPos));
  }

 private:
  const std::string& mText;
  std::size_t mPos = 0;
};

// An elliptical arc as cubic pieces of at most 90 degrees each.
void appendArc(std::vector<PathSegment>& out, Point from, double rx, double ry, double angle,
               bool large, bool sweep, Point to) {
  // A zero radius would be divided by below; such an arc is drawn as a straight line.
  if (rx == 0 || ry == 0) {
    out.push_back({PathSegment::Op::Line, {to}});
    return;
  }
  rx = std::abs(rx);
  ry = std::abs(ry);
  double phi = angle * std::numbers::pi / 180, c = std::cos(phi), s = std::sin(phi);
  double dx = (from.x - to.x) / 2, dy = (from.y - to.y) / 2;
  // Half the chord, turned into the ellipse's own axes, where the centre is easier to solve for.
  double x1 = c * dx + s * dy, y1 = -s * dx + c * dy;
  double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
  // Radii too small to span the endpoints grow until they just do: a radius of 1 over a chord of 4
  // gives lambda 4, so the radius becomes 2.
  if (lambda > 1) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
  double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  // Rounding after that growth can leave num slightly below zero, and its root would be NaN.
  double k = (den == 0) ? 0 : std::sqrt(std::max(0.0, num / den));
  // Two centres fit the endpoints and radii; the flags pick one by the sign of k.
  if (large == sweep) k = -k;
  double cx1 = k * rx * y1 / ry, cy1 = -k * ry * x1 / rx;
  double cx = c * cx1 - s * cy1 + (from.x + to.x) / 2;
  double cy = s * cx1 + c * cy1 + (from.y + to.y) / 2;
  auto angleOf = [](double ux, double uy, double vx, double vy) {
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  };
  double t1 = angleOf(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
  double dt = angleOf((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
  // atan2 gives the shorter way round, so a full turn is added or taken off when that runs against
  // the sweep flag.
  if (!sweep && dt > 0) dt -= 2 * std::numbers::pi;
  if (sweep && dt < 0) dt += 2 * std::numbers::pi;
  // The small allowance keeps a quarter turn with rounding noise from becoming two pieces.
  int pieces = static_cast<int>(std::ceil(std::abs(dt) / (std::numbers::pi / 2) - 1e-9));
  pieces = std::max(pieces, 1);
  // Control distance for a cubic that follows the arc: about 0.552 of the radius for a quarter
  // turn.
  double step = dt / pieces, alpha = 4.0 / 3 * std::tan(step / 4);
  auto at = [&](double t, double ox, double oy) {
    double ex = rx * std::cos(t) + ox, ey = ry * std::sin(t) + oy;
    return Point{c * ex - s * ey + cx, s * ex + c * ey + cy};
  };
  for (int i = 0; i < pieces; ++i) {
    double a = t1 + i * step, b = a + step;
    Point p1 = at(a, 0, 0), p2 = at(b, 0, 0);
    Point d1{-rx * std::sin(a), ry * std::cos(a)}, d2{-rx * std::sin(b), ry * std::cos(b)};
    auto rot = [&](Point v) { return Point{c * v.x - s * v.y, s * v.x + c * v.y}; };
    Point r1 = rot(d1), r2 = rot(d2);
    // The last piece ends exactly on the given endpoint, so rounding leaves no gap before the next
    // segment.
    out.push_back({PathSegment::Op::Cubic,
                   {{p1.x + alpha * r1.x, p1.y + alpha * r1.y},
                    {p2.x - alpha * r2.x, p2.y - alpha * r2.y},
                    i == pieces - 1 ? to : p2}});
  }
}

Point cubicAt(Point a, Point b, Point c, Point d, double t) {
  double u = 1 - t;
  return {u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x,
          u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y};
}

}  // namespace

PathData PathData::parse(const std::string& vData) {
  PathData path;
  PathReader r(vData);
  Point cur, start, lastControl;
  char last = 0;
  while (!r.atEnd()) {
    // Without a new letter the previous command repeats, so "L 1 2 3 4" draws two lines.
    char cmd = r.atCommand() ? r.command() : last;
    if (cmd == 0) r.fail("a command");
    bool rel = std::islower(static_cast<unsigned char>(cmd));
    char up = static_cast<char>(std::toupper(static_cast<unsigned char>(cmd)));
    // Relative points count from cur, which the cases update only after reading the whole command;
    // a relative cubic's three points thus share one origin.
    auto pt = [&]() {
      double x = r.number(), y = r.number();
      return rel ? Point{cur.x + x, cur.y + y} : Point{x, y};
    };
    Point reflected{2 * cur.x - lastControl.x, 2 * cur.y - lastControl.y};
    // The test of last matters: strchr given a zero character finds the string's terminator and
    // would report a match.
    bool smoothCubic = last && std::strchr("CcSs", last);
    bool smoothQuad = last && std::strchr("QqTt", last);
    switch (up) {
      case 'M':
        cur = start = pt();
        path.mSegments.push_back({PathSegment::Op::Move, {cur}});
        cmd = rel ? 'l' : 'L';  // further pairs are lines
        break;
      case 'L':
        cur = pt();
        path.mSegments.push_back({PathSegment::Op::Line, {cur}});
        break;
      case 'H': {
        double x = r.number();
        cur.x = rel ? cur.x + x : x;
        path.mSegments.push_back({PathSegment::Op::Line, {cur}});
        break;
      }
      case 'V': {
        double y = r.number();
        cur.y = rel ? cur.y + y : y;
        path.mSegments.push_back({PathSegment::Op::Line, {cur}});
        break;
      }
      case 'C': {
        Point a = pt(), b = pt(), e = pt();
        path.mSegments.push_back({PathSegment::Op::Cubic, {a, b, e}});
        lastControl = b;
        cur = e;
        break;
      }
      case 'S': {
        Point a = smoothCubic ? reflected : cur;
        Point b = pt(), e = pt();
        path.mSegments.push_back({PathSegment::Op::Cubic, {a, b, e}});
        lastControl = b;
        cur = e;
        break;
      }
      case 'Q':
      case 'T': {
        Point q = up == 'Q' ? pt() : (smoothQuad ? reflected : cur);
        Point e = pt();
        // Raises the quadratic to a cubic of the same shape: from (0,0) with control (3,3) to
        // (6,0), the controls become (2,2) and (4,2).
        Point a{cur.x + 2.0 / 3 * (q.x - cur.x), cur.y + 2.0 / 3 * (q.y - cur.y)};
        Point b{e.x + 2.0 / 3 * (q.x - e.x), e.y + 2.0 / 3 * (q.y - e.y)};
        path.mSegments.push_back({PathSegment::Op::Cubic, {a, b, e}});
        // Keeps the quadratic's own control, not a or b, since a following T reflects this one.
        lastControl = q;
        cur = e;
        break;
      }
      case 'A': {
        double rx = r.number(), ry = r.number(), angle = r.number();
        bool large = r.flag(), sweep = r.flag();
        Point e = pt();
        appendArc(path.mSegments, cur, rx, ry, angle, large, sweep, e);
        cur = e;
        break;
      }
      case 'Z':
        // Close carries the subpath's start, so the flattening can add the closing edge like a
        // line.
        path.mSegments.push_back({PathSegment::Op::Close, {start}});
        cur = start;
        break;
      default:
        r.fail("a path command");
    }
    if (up != 'C' && up != 'S' && up != 'Q' && up != 'T') lastControl = cur;
    last = cmd;
  }

  // Flatten for bounds and hit tests.
  bool any = false;
  double l = 0, t = 0, rgt = 0, b = 0;
  auto grow = [&](Point p) {
    // The first point seeds the box; growing from zeros would pull the origin into it.
    if (!any) {
      l = rgt = p.x;
      t = b = p.y;
      any = true;
    }
    l = std::min(l, p.x), rgt = std::max(rgt, p.x), t = std::min(t, p.y), b = std::max(b, p.y);
  };
  Point at;
  for (const auto& s : path.mSegments) {
    switch (s.op) {
      case PathSegment::Op::Move:
        path.mPolygons.push_back({s.p[0]});
        at = s.p[0];
        grow(at);
        break;
      case PathSegment::Op::Line:
      case PathSegment::Op::Close:
        if (path.mPolygons.empty()) path.mPolygons.push_back({at});
        path.mPolygons.back().push_back(s.p[0]);
        at = s.p[0];
        grow(at);
        break;
      case PathSegment::Op::Cubic:
        if (path.mPolygons.empty()) path.mPolygons.push_back({at});
        for (int i = 1; i <= 16; ++i) {
          // Samples from the segment's start, so at must not move until the loop ends.
          Point p = cubicAt(at, s.p[0], s.p[1], s.p[2], i / 16.0);
          path.mPolygons.back().push_back(p);
          grow(p);
        }
        at = s.p[2];
        break;
    }
  }
  if (any) path.mBounds = {l, t, rgt - l, b - t};
  return path;
}

// Counts the edges crossed by a ray going right from the point, over all polygons together, so an
// outline inside another cuts a hole. In a square from (0,0) to (10,10), the point (5,5) crosses
// only the right edge and is inside.
bool PathData::contains(Point v) const {
  bool inside = false;
  for (const auto& poly : mPolygons) {
    // Starting j at the last point joins it to the first, so open outlines count as closed.
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
      const Point &a = poly[i], &b = poly[j];
      // The uneven comparison counts a shared corner once and skips level edges, which also keeps
      // the divisor from being zero.
      if ((a.y > v.y) != (b.y > v.y) && v.x < (b.x - a.x) * (v.y - a.y) / (b.y - a.y) + a.x)
        inside = !inside;
    }
  }
  return inside;
}
