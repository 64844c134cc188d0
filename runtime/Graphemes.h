// Character positions in UTF-8 text: a character is one grapheme cluster, as a reader sees it
// (a letter with its accents, an emoji with its modifiers), found with pango's break rules.
#pragma once

#include <string>
#include <vector>

class Graphemes {
 public:
  explicit Graphemes(const std::string& vText);
  // The number of characters.
  int count() const { return static_cast<int>(mStarts.size()) - 1; }
  // The byte offset where character vIndex begins (clamped; count() gives the text's size).
  int byteOf(int vIndex) const;
  // The character holding byte vByte.
  int indexOfByte(int vByte) const;
  // The text of characters vBegin..vEnd.
  std::string slice(const std::string& vText, int vBegin, int vEnd) const;

 private:
  std::vector<int> mStarts;  // byte offset of each character, then the text's size
};
