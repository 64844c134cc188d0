// Layouts on one shared pango context with metrics hinting off, so that the geometry does not
// depend on the scale the element is drawn at.
#include "TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace {

// Made on the first call and then kept for the life of the process; layouts hold references to it,
// and the destructor of TextLayout releases only the layout.
PangoContext* sharedContext() {
  static PangoContext* context = [] {
    PangoContext* c = pango_font_map_create_context(pango_cairo_font_map_get_default());
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(c, o);
    // The context has taken its own copy of the options, so this one can go.
    cairo_font_options_destroy(o);
    return c;
  }();
  return context;
}

// Pango counts in units of 1/1024, so 2048 becomes 2.0.
double fromPango(int v) {
  return static_cast<double>(v) / PANGO_SCALE;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps its font caches for the life of the process and never frees them, and so do
// libdbus, the X and GL libraries for what SDL opens through them; the leak checker is told so, and
// hears of every other leak as before.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libX\nleak:libxcb.so\nleak:libGL\nleak:"
         "libEGL\nleak:_dri.so\n";
}
#endif

// The order matters: text, character attributes, spacing, alignment and width are all set before
// the extents are read, because mWidth, mHeight and mOffsetX are computed once here and not again.
// vRuns counts in characters and pango in bytes, so run edges pass through byteOf().
TextLayout::TextLayout(const std::string& vText, const TextRuns& vRuns, double vBoxWidth,
                       bool vWordWrap, bool vMasked)
    : mChars(vText), mMasked(vMasked) {
  mLayout = pango_layout_new(sharedContext());
  // A '*' is one byte, so in masked text the byte index equals the character index; byteOf() and
  // indexOfByte() depend on that.
  std::string shown = vMasked ? std::string(static_cast<std::size_t>(mChars.count()), '*') : vText;
  pango_layout_set_text(mLayout, shown.c_str(), static_cast<int>(shown.size()));

  PangoAttrList* list = pango_attr_list_new();
  // The range is in bytes with the end excluded. The list takes ownership of the attribute, so it
  // is not freed here.
  auto add = [&](PangoAttribute* a, int b, int e) {
    a->start_index = static_cast<guint>(b);
    a->end_index = static_cast<guint>(e);
    pango_attr_list_insert(list, a);
  };
  for (const auto& r : vRuns.runs()) {
    int b = byteOf(r.begin), e = byteOf(r.end);
    if (b >= e) continue;
    const TextFormat& f = r.format;
    add(pango_attr_family_new(f.font.value_or("DejaVu Sans").c_str()), b, e);
    // An absolute size is in device units rather than points, so no screen resolution enters: size
    // 12 is passed as 12 * 1024 = 12288.
    add(pango_attr_size_new_absolute(static_cast<int>(f.size.value_or(12) * PANGO_SCALE)), b, e);
    add(pango_attr_weight_new(f.bold.value_or(false) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL), b,
        e);
    add(pango_attr_style_new(f.italic.value_or(false) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL), b,
        e);
    if (f.underline.value_or(false)) add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), b, e);
    unsigned c = f.color.value_or(0);
    // Multiplying by 257 stretches 8 bits over pango's 16: 255 becomes 65535 and 128 becomes
    // 32896, so full colour stays full.
    add(pango_attr_foreground_new(static_cast<guint16>(((c >> 16) & 255) * 257),
                                  static_cast<guint16>(((c >> 8) & 255) * 257),
                                  static_cast<guint16>((c & 255) * 257)),
        b, e);
  }
  // An empty text still has the height of a line in its format.
  if (shown.empty() && !vRuns.runs().empty()) {
    // With no characters there is nothing for an attribute to cover, so the font is set on the
    // layout itself.
    const TextFormat& f = vRuns.runs().front().format;
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, f.font.value_or("DejaVu Sans").c_str());
    pango_font_description_set_absolute_size(d, f.size.value_or(12) * PANGO_SCALE);
    pango_layout_set_font_description(mLayout, d);
    pango_font_description_free(d);
  }
  pango_layout_set_attributes(mLayout, list);
  pango_attr_list_unref(list);

  // Spacing and alignment belong to the whole layout, so the first character decides for all the
  // text. For an empty text get(0, 0) reads the first run.
  TextFormat first = vRuns.get(0, std::min(1, vRuns.length()));
  if (first.leading)
    pango_layout_set_spacing(mLayout, static_cast<int>(*first.leading * PANGO_SCALE));
  std::string align = first.align.value_or("left");
  PangoAlignment pa = align == "center"  ? PANGO_ALIGN_CENTER
                      : align == "right" ? PANGO_ALIGN_RIGHT
                                         : PANGO_ALIGN_LEFT;
  pango_layout_set_alignment(mLayout, pa);
  // The gutter comes off both sides: a box of 100 leaves 96. The floor at 0 matters because pango
  // reads a negative width as "do not wrap".
  double avail = std::max(0.0, vBoxWidth - 2 * Gutter);
  if (vWordWrap) {
    pango_layout_set_width(mLayout, static_cast<int>(avail * PANGO_SCALE));
    // Breaks fall between words, and inside a word only when it is too long for a line.
    pango_layout_set_wrap(mLayout, PANGO_WRAP_WORD_CHAR);
  }
  PangoRectangle logical;
  pango_layout_get_extents(mLayout, nullptr, &logical);
  mWidth = fromPango(logical.width);
  mHeight = fromPango(logical.height);
  if (!vWordWrap) {
    // Without a width pango aligns the lines only to each other, so the block is placed by hand.
    // With 96 available and text 40 wide, centre shifts by 28 and right by 56. Text wider than the
    // box gives a negative shift: at 120 wide, centre moves it by -12.
    double spare = avail - mWidth;
    mOffsetX = pa == PANGO_ALIGN_CENTER ? spare / 2 : pa == PANGO_ALIGN_RIGHT ? spare : 0;
    mOffsetX -= fromPango(logical.x);
  } else {
    // A wrapped layout's lines are already placed inside the available width.
    mWidth = 0;
    // The width is taken again from the lines themselves, so that textWidth() is that of the
    // widest line and not of the space they are aligned in.
    for (int i = 0; i < pango_layout_get_line_count(mLayout); ++i) {
      PangoRectangle lr;
      pango_layout_line_get_extents(pango_layout_get_line_readonly(mLayout, i), nullptr, &lr);
      mWidth = std::max(mWidth, fromPango(lr.width));
    }
  }
}

TextLayout::~TextLayout() {
  g_object_unref(mLayout);
}

// Out-of-range positions are clamped for masked text, so a caret at length() maps to the end of
// the stars.
int TextLayout::byteOf(int vIndex) const {
  return mMasked ? std::clamp(vIndex, 0, mChars.count()) : mChars.byteOf(vIndex);
}

int TextLayout::indexOfByte(int vByte) const {
  return mMasked ? std::clamp(vByte, 0, mChars.count()) : mChars.indexOfByte(vByte);
}

void TextLayout::draw(cairo_t* vCr) const {
  cairo_save(vCr);
  cairo_move_to(vCr, Gutter + mOffsetX, Gutter);
  pango_cairo_show_layout(vCr, mLayout);
  cairo_restore(vCr);
}

std::optional<Rect> TextLayout::charBoundaries(int vIndex) const {
  // Position length() is valid for caret() but has no character, so it gets no box.
  if (vIndex < 0 || vIndex >= length()) return std::nullopt;
  PangoRectangle r;
  pango_layout_index_to_pos(mLayout, byteOf(vIndex), &r);
  // For a right-to-left character pango gives the right edge as x and a negative width: x 30 with
  // width -8 becomes a box from 22, 8 wide.
  double x = fromPango(std::min(r.x, r.x + r.width)), w = std::abs(fromPango(r.width));
  return Rect{x + Gutter + mOffsetX, fromPango(r.y) + Gutter, w, fromPango(r.height)};
}

int TextLayout::charIndexAtPoint(Point vLocal) const {
  int index = 0, trailing = 0;
  double x = vLocal.x - Gutter - mOffsetX, y = vLocal.y - Gutter;
  // Tested before the conversion to int, which cuts towards zero and would turn a point just
  // outside, such as -0.0005 * 1024, into 0.
  if (x < 0 || y < 0) return -1;
  if (!pango_layout_xy_to_index(mLayout, static_cast<int>(x * PANGO_SCALE),
                                static_cast<int>(y * PANGO_SCALE), &index, &trailing))
    return -1;
  int i = indexOfByte(index);
  // Pango answers with a character of the line even for a point beside its text, so the hit counts
  // only if that character's own box contains the point.
  auto box = charBoundaries(i);
  if (!box || !box->contains(vLocal)) return -1;
  return i;
}

// The same gutter and offset are added as in draw(), so the caret lines up with the drawn text.
Rect TextLayout::caret(int vIndex) const {
  PangoRectangle strong;
  pango_layout_get_cursor_pos(mLayout, byteOf(vIndex), &strong, nullptr);
  return {fromPango(strong.x) + Gutter + mOffsetX, fromPango(strong.y) + Gutter, 0,
          fromPango(strong.height)};
}

int TextLayout::numLines() const {
  return pango_layout_get_line_count(mLayout);
}

int TextLayout::lineIndexOfChar(int vIndex) const {
  if (vIndex < 0 || vIndex >= length()) return -1;
  int line = 0, x = 0;
  pango_layout_index_to_line_x(mLayout, byteOf(vIndex), 0, &line, &x);
  return line;
}

// Pango returns null for a line that does not exist, which becomes -1 here and in lineLength().
int TextLayout::lineOffset(int vLine) const {
  PangoLayoutLine* l = pango_layout_get_line_readonly(mLayout, vLine);
  return l ? indexOfByte(l->start_index) : -1;
}

int TextLayout::lineLength(int vLine) const {
  PangoLayoutLine* l = pango_layout_get_line_readonly(mLayout, vLine);
  if (!l) return -1;
  // The line's characters with the break that ends it, as a text box counts them.
  PangoLayoutLine* next = pango_layout_get_line_readonly(mLayout, vLine + 1);
  int end = next ? next->start_index : l->start_index + l->length;
  return indexOfByte(end) - indexOfByte(l->start_index);
}

LineMetrics TextLayout::lineMetrics(int vLine) const {
  if (vLine < 0 || vLine >= numLines()) return {};
  PangoLayoutIter* it = pango_layout_get_iter(mLayout);
  for (int i = 0; i < vLine; ++i) pango_layout_iter_next_line(it);
  PangoRectangle ink, logical;
  pango_layout_iter_get_line_extents(it, &ink, &logical);
  int baseline = pango_layout_iter_get_baseline(it);
  pango_layout_iter_free(it);
  LineMetrics m;
  m.x = fromPango(logical.x) + Gutter + mOffsetX;
  m.width = fromPango(logical.width);
  m.height = fromPango(logical.height);
  // The baseline is measured from the top of the layout, so the line's own top is subtracted to
  // get the ascent.
  m.ascent = fromPango(baseline - logical.y);
  m.descent = m.height - m.ascent;
  m.leading = fromPango(pango_layout_get_spacing(mLayout));
  return m;
}
