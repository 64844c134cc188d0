// A container's vector drawing, kept as parts that each have one fill and one outline style,
// with their outlines flattened for bounds and hit tests. The renderer draws the parts in order.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "Geometry.h"
#include "Graphics.h"
#include "PathData.h"

class Node;

class NodeGraphics final : public Graphics {
 public:
  // The drawing of vOwner, whose stage redraws when the drawing changes.
  explicit NodeGraphics(const Node& vOwner) : mOwner(vOwner) {}
  struct Paint {
    unsigned color = 0;
    double alpha = 1;
  };
  struct Line {
    double width = 0;  // 0: the thinnest line the device shows
    unsigned color = 0;
    double alpha = 1;
  };
  struct Part {
    std::vector<PathSegment> path;
    std::optional<Paint> fill;
    std::optional<Line> line;
    // The outlines flattened, one polygon for each move.
    std::vector<std::vector<Point>> polygons;
  };

  void clear() override;
  void beginFill(unsigned vColor, double vAlpha = 1) override;
  void endFill() override;
  void lineStyle(double vWidth = std::numeric_limits<double>::quiet_NaN(), unsigned vColor = 0,
                 double vAlpha = 1) override;
  void moveTo(double vX, double vY) override;
  void lineTo(double vX, double vY) override;
  void curveTo(double vControlX, double vControlY, double vAnchorX, double vAnchorY) override;
  void drawRect(double vX, double vY, double vWidth, double vHeight) override;
  void drawRoundRect(double vX, double vY, double vWidth, double vHeight, double vEllipseWidth,
                     double vEllipseHeight = -1) override;
  void drawCircle(double vX, double vY, double vRadius) override;

  // Parts with something to draw, in drawing order.
  const std::vector<Part>& parts() const { return mParts; }
  bool empty() const;
  // What the drawing covers, outlines included, in the container's coordinates.
  Rect bounds() const;
  // Whether vLocal lies on a fill, or within the box of an outline that has no fill.
  bool hits(Point vLocal) const;
  // Different for every state of every drawing, so that pictures kept of an old one never show.
  std::uint64_t version() const { return mVersion; }

 private:
  const Node& mOwner;
  // The part the next outline goes into: a style change after drawing starts a new one.
  Part& current();
  void restyle();
  void cubicTo(Point vControl1, Point vControl2, Point vEnd);
  void changed();

  std::vector<Part> mParts;
  std::optional<Paint> mFill;
  std::optional<Line> mLine;
  Point mPen;
  bool mStyleChanged = true;
  std::uint64_t mVersion = 0;
};
