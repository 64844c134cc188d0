// Character positions for the controllers, from the same break rules as the text layout.
#include "Characters.h"

#include <algorithm>

#include "Graphemes.h"

// Keeps the byte offset of every character boundary, so that lookups in both directions and slices
// read one ascending table.
Characters::Characters(const std::string& vText) : mText(vText) {
  Graphemes g(vText);
  for (int i = 0; i <= g.count(); ++i) mStarts.push_back(g.byteOf(i));
}

int Characters::byteOf(int vIndex) const {
  return mStarts[static_cast<std::size_t>(std::clamp(vIndex, 0, count()))];
}

// With starts 0, 1 and 3, byte 2 gives index 1, the character holding it; a negative byte gives
// -1.
int Characters::indexOfByte(int vByte) const {
  auto it = std::upper_bound(mStarts.begin(), mStarts.end(), vByte);
  return std::min(static_cast<int>(it - mStarts.begin()) - 1, count());
}

std::string Characters::slice(int vBegin, int vEnd) const {
  int b = byteOf(vBegin), e = byteOf(vEnd);
  return e > b ? mText.substr(static_cast<std::size_t>(b), static_cast<std::size_t>(e - b)) : "";
}
