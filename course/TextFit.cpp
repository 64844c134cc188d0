// Measures with the runtime's own text layout, so that the builder and the player agree.
#include "TextFit.h"

#include "Art.h"
#include "Graphemes.h"
#include "TextLayout.h"
#include "TextRuns.h"

double TextFit::width(const std::string& vText, double vSize) {
  TextFormat f;
  f.font = Art::Font;
  f.size = vSize;
  f.bold = true;
  f.italic = false;
  f.underline = false;
  f.align = "left";
  f.leading = 0;
  f.color = 0;
  TextRuns runs;
  runs.reset(Graphemes(vText).count(), f);
  return TextLayout(vText, runs, 100000, false, false).textWidth();
}

double TextFit::size(const std::string& vText, double vWidth, double vMax, double vMin) {
  // The gutters of the text element, and a little room for the face's edge.
  const double room = vWidth - 2 * TextLayout::Gutter - 4;
  for (double s = vMax; s > vMin; s -= 2)
    if (width(vText, s) <= room) return s;
  return vMin;
}
