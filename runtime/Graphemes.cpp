// Grapheme cluster boundaries from pango's log attributes (the cursor positions).
#include "Graphemes.h"

#include <pango/pango.h>

#include <algorithm>

// Turns text into a table of byte offsets, one for each grapheme cluster and a last one for the
// text's size, and answers index, byte and slice questions from it. An "e" with a two-byte
// combining accent and then "a" gives 0, 3, 4.
Graphemes::Graphemes(const std::string& vText) {
  glong chars = g_utf8_strlen(vText.c_str(), static_cast<gssize>(vText.size()));
  // Pango fills one attribute per code point and one for the position after the last.
  std::vector<PangoLogAttr> attrs(static_cast<std::size_t>(chars) + 1);
  if (chars > 0 && g_utf8_validate(vText.c_str(), static_cast<gssize>(vText.size()), nullptr)) {
    pango_get_log_attrs(vText.c_str(), static_cast<int>(vText.size()), -1,
                        pango_language_get_default(), attrs.data(), static_cast<int>(attrs.size()));
    const char* p = vText.c_str();
    for (glong i = 0; i < chars; ++i) {
      if (i == 0 || attrs[static_cast<std::size_t>(i)].is_cursor_position)
        mStarts.push_back(static_cast<int>(p - vText.c_str()));
      p = g_utf8_next_char(p);
    }
  } else {
    // Text that is not UTF-8 counts byte by byte, so that nothing is lost or misread.
    for (std::size_t i = 0; i < vText.size(); ++i) mStarts.push_back(static_cast<int>(i));
  }
  mStarts.push_back(static_cast<int>(vText.size()));
}

int Graphemes::byteOf(int vIndex) const {
  return mStarts[static_cast<std::size_t>(std::clamp(vIndex, 0, count()))];
}

int Graphemes::indexOfByte(int vByte) const {
  // Finds the first start beyond vByte and steps back one: with starts 0, 3, 4, byte 2 gives
  // character 0.
  auto it = std::upper_bound(mStarts.begin(), mStarts.end(), vByte);
  return std::clamp(static_cast<int>(it - mStarts.begin()) - 1, 0, count());
}

std::string Graphemes::slice(const std::string& vText, int vBegin, int vEnd) const {
  // A reversed range gives an empty string.
  int b = byteOf(vBegin), e = byteOf(std::max(vBegin, vEnd));
  return vText.substr(static_cast<std::size_t>(b), static_cast<std::size_t>(e - b));
}
