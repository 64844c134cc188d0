// A text element's text laid out by pango: its formats, word wrap, masking and alignment, and the
// geometry cTextField reads (character boxes, the character at a point, lines). Coordinates are
// the element's, with the 2-unit gutter that surrounds the text.
#pragma once

#include <optional>
#include <string>

#include "Geometry.h"
#include "Graphemes.h"
#include "TextRuns.h"

typedef struct _PangoLayout PangoLayout;
typedef struct _cairo cairo_t;

class TextLayout {
 public:
  static constexpr double Gutter = 2;

  // vBoxWidth is the element's box; masked text shows one '*' per character.
  TextLayout(const std::string& vText, const TextRuns& vRuns, double vBoxWidth, bool vWordWrap,
             bool vMasked);
  ~TextLayout();
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;

  // Draws the text with its top left at the gutter, in the colours of its formats.
  void draw(cairo_t* vCr) const;

  int length() const { return mChars.count(); }
  std::optional<Rect> charBoundaries(int vIndex) const;
  int charIndexAtPoint(Point vLocal) const;
  // The caret's line at position vIndex (0..length): x, top, height.
  Rect caret(int vIndex) const;
  double textWidth() const { return mWidth; }
  double textHeight() const { return mHeight; }
  int numLines() const;
  int lineIndexOfChar(int vIndex) const;
  int lineOffset(int vLine) const;
  int lineLength(int vLine) const;
  LineMetrics lineMetrics(int vLine) const;

 private:
  int byteOf(int vIndex) const;
  int indexOfByte(int vByte) const;

  Graphemes mChars;
  bool mMasked;
  PangoLayout* mLayout = nullptr;
  double mOffsetX = 0;  // alignment inside the box when the text does not wrap
  double mWidth = 0, mHeight = 0;
};
