// Sizes a line of text to its box as the runtime will lay it out (pango, the course's font),
// so that no caption or word is cut off or wrapped where the artwork has room for one line.
#pragma once

#include <string>

class TextFit {
 public:
  // The largest size from vMax down to vMin (in steps of 2) at which vText, bold, fits in one
  // line of vWidth; vMin when none does.
  static double size(const std::string& vText, double vWidth, double vMax, double vMin);
  // The width of vText, bold, at vSize.
  static double width(const std::string& vText, double vSize);
};
