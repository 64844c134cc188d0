// The vector drawing surface of a container: fills and outlines drawn with a pen under the
// container's children, in its coordinates. The runtime implements it; colours are 0xRRGGBB.
#pragma once

#include <limits>

class Graphics {
 public:
  virtual ~Graphics() = default;

  // Forgets every drawing and style; the pen goes back to (0, 0).
  virtual void clear() = 0;
  // What is drawn from here to endFill is filled (closed back to where each outline began;
  // where outlines cross, the even-odd rule decides).
  virtual void beginFill(unsigned vColor, double vAlpha = 1) = 0;
  virtual void endFill() = 0;
  // What is drawn from here on is outlined. A width of 0 is the thinnest line the screen shows;
  // no width (not a number) puts the outline away.
  virtual void lineStyle(double vWidth = std::numeric_limits<double>::quiet_NaN(),
                         unsigned vColor = 0, double vAlpha = 1) = 0;

  virtual void moveTo(double vX, double vY) = 0;
  virtual void lineTo(double vX, double vY) = 0;
  // A quadratic curve from the pen, pulled towards the control point, to the anchor.
  virtual void curveTo(double vControlX, double vControlY, double vAnchorX, double vAnchorY) = 0;

  // Whole outlines; the pen ends where each one began.
  virtual void drawRect(double vX, double vY, double vWidth, double vHeight) = 0;
  // Corners are quarter ellipses vEllipseWidth by vEllipseHeight (vEllipseWidth when below 0).
  virtual void drawRoundRect(double vX, double vY, double vWidth, double vHeight,
                             double vEllipseWidth, double vEllipseHeight = -1) = 0;
  virtual void drawCircle(double vX, double vY, double vRadius) = 0;
};
