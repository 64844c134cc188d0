// Character positions in UTF-8 text as the text elements count them: one character is one
// grapheme cluster (a letter with its accents, an emoji with its modifiers). The platform layer
// provides the break rules.
#pragma once

#include <string>
#include <vector>

class Characters {
 public:
  explicit Characters(const std::string& vText);

  int count() const { return static_cast<int>(mStarts.size()) - 1; }
  // The byte offset where character vIndex begins (clamped; count() gives the text's size).
  int byteOf(int vIndex) const;
  // The character holding byte vByte (count() at and past the end).
  int indexOfByte(int vByte) const;
  // Characters vBegin..vEnd, vEnd not included.
  std::string slice(int vBegin, int vEnd) const;

 private:
  std::string mText;
  std::vector<int> mStarts;  // byte offset of each character, then the text's size
};
