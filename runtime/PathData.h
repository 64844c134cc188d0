// SVG path data, parsed once into absolute segments for drawing, bounds and hit tests.
#pragma once

#include <string>
#include <vector>

#include "Geometry.h"

struct PathSegment {
  enum class Op { Move, Line, Cubic, Close };
  Op op = Op::Move;
  Point p[3];  // Move/Line: p[0]; Cubic: controls p[0], p[1], end p[2]
};

class PathData {
 public:
  // Throws std::invalid_argument naming the fault when vData is not valid path data.
  static PathData parse(const std::string& vData);

  const std::vector<PathSegment>& segments() const { return mSegments; }
  bool empty() const { return mSegments.empty(); }
  Rect bounds() const { return mBounds; }
  // Even-odd fill rule on the flattened outline.
  bool contains(Point vPoint) const;

 private:
  std::vector<PathSegment> mSegments;
  std::vector<std::vector<Point>> mPolygons;
  Rect mBounds;
};
