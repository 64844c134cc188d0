// Reading element names (prefix and suffix around the first underscore) and file locations.
#pragma once

#include <string>
#include <vector>

class cString {
 public:
  // The text before the first "_"; the whole text when there is none.
  static std::string fPrefix(const std::string& s);
  // The text after the first "_"; "" when there is none.
  static std::string fSuffix(const std::string& s);
  // Case-sensitive; an empty vPrefix is a prefix of everything.
  static bool fIsPrefix(const std::string& s, const std::string& vPrefix);
  static bool fIsSuffix(const std::string& s, const std::string& vSuffix);
  // s when it has at most vMaxLength characters, else its start and "..." in vMaxLength
  // characters. Characters are Unicode code points, so an accented letter counts once.
  static std::string fTruncate(const std::string& s, int vMaxLength);

  // Locations split at every "/" and every backslash. fPath: all pieces but the last, joined
  // with "/"; fFolder: the piece before the last (the only piece when there is one);
  // fFileName: the last piece. All three undo URL escapes.
  static std::string fPath(const std::string& s);
  static std::string fFolder(const std::string& s);
  static std::string fFileName(const std::string& s);

  // The pieces of a location, split at every "/" and every backslash, as they stand.
  static std::vector<std::string> splitPath(const std::string& s);
  // All pieces of a location but the last, joined with "/"; "" for a single piece.
  static std::string joinPath(const std::vector<std::string>& vPieces);
  // "%" and two hexadecimal digits become the character of that code, "%u" and four the
  // character of that 16-bit code (a surrogate pair joined into one character); any other "%"
  // stays. The result is UTF-8.
  static std::string unescape(const std::string& s);
};
