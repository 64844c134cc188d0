// Name and location readers: prefixes and suffixes, truncation by characters, paths.
#include "cString.h"

#include <gtest/gtest.h>

// Only the first underscore counts, so a suffix may hold more of them. A name without one is all
// prefix and has an empty suffix.
TEST(cString, PrefixAndSuffixSplitAtTheFirstUnderscore) {
  struct Case {
    std::string name, prefix, suffix;
  } cases[] = {
      {"mcScore_U1_A2", "mcScore", "U1_A2"},
      {"pbQuit", "pbQuit", ""},
      {"_lead", "", "lead"},
      {"trail_", "trail", ""},
      {"", "", ""},
      {"pbUnit_3_12", "pbUnit", "3_12"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cString::fPrefix(c.name), c.prefix) << c.name;
    EXPECT_EQ(cString::fSuffix(c.name), c.suffix) << c.name;
  }
  // Applying the readers in turn takes a name apart: the suffix "3_12" has the prefix "3" and the
  // suffix "12".
  EXPECT_EQ(cString::fPrefix(cString::fSuffix("pbUnit_3_12")), "3");
  EXPECT_EQ(cString::fSuffix(cString::fSuffix("pbUnit_3_12")), "12");
}

// Empty text fits every name at either end, and a name shorter than the text sought never matches.
TEST(cString, IsPrefixAndIsSuffixAreCaseSensitiveLeadingAndTrailingText) {
  EXPECT_TRUE(cString::fIsPrefix("mcPart_10", "mcPart_1"));
  EXPECT_TRUE(cString::fIsPrefix("anything", ""));
  EXPECT_FALSE(cString::fIsPrefix("Mc_x", "mc"));
  EXPECT_FALSE(cString::fIsPrefix("mc", "mcPart"));
  EXPECT_TRUE(cString::fIsSuffix("Sound.mp3", ".mp3"));
  EXPECT_FALSE(cString::fIsSuffix("mp3", ".mp3"));
  EXPECT_TRUE(cString::fIsSuffix("x", ""));
}

// The dots count towards the limit: with 8 allowed, five characters and three dots remain. Text
// that just fits is left whole, and a limit below three leaves only that many dots.
TEST(cString, TruncateCountsCharactersNotBytes) {
  struct Case {
    std::string text;
    int max;
    std::string expected;
  } cases[] = {
      {"0123456789", 8, "01234..."},
      {"0123456789", 10, "0123456789"},
      {"0123456789", 11, "0123456789"},
      {"0123456789", 3, "..."},
      {"0123456789", 2, ".."},
      {"0123456789", 0, ""},
      // Ten characters of two bytes each: cut by characters, never inside one.
      {"ééééééééééé", 8, "ééééé..."},
      {"éééééééééé", 10, "éééééééééé"},
      {"日本語のテキストです", 6, "日本語..."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cString::fTruncate(c.text, c.max), c.expected) << c.text << " " << c.max;
}

// Both %u00e9 and %E9 give the same two UTF-8 bytes, while %zz is not hexadecimal and stays as
// written. A surrogate pair joins into one four-byte character; half a pair becomes the
// replacement character. A closing separator gives an empty file name.
TEST(cString, LocationReadersSplitAtBothSeparatorsAndUnescape) {
  struct Case {
    std::string location, path, folder, fileName;
  } cases[] = {
      {"C:\\course\\U01A01\\U01A01.x", "C:/course/U01A01", "U01A01", "U01A01.x"},
      {"/srv/course/My%20Unit/Song%20One.mp3", "/srv/course/My Unit", "My Unit", "Song One.mp3"},
      {"file.ovm", "", "file.ovm", "file.ovm"},
      {"a/b\\c", "a/b", "b", "c"},
      {"dir/", "dir", "dir", ""},
      {"x/%u00e9t%E9%zz%", "x", "x", "\xC3\xA9t\xC3\xA9%zz%"},
      {"x/%uD83D%uDE00", "x", "x", "\xF0\x9F\x98\x80"},
      {"x/%uD83Dq", "x", "x", "\xEF\xBF\xBDq"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cString::fPath(c.location), c.path) << c.location;
    EXPECT_EQ(cString::fFolder(c.location), c.folder) << c.location;
    EXPECT_EQ(cString::fFileName(c.location), c.fileName) << c.location;
  }
}

// Unescaping first would turn the text into "a/b/c", with "c" as file name and "a/b" as path.
TEST(cString, PathIsSplitBeforeItIsUnescaped) {
  // An escaped slash is part of a piece's name, not a separator.
  EXPECT_EQ(cString::fFileName("a/b%2Fc"), "b/c");
  EXPECT_EQ(cString::fPath("a/b%2Fc"), "a");
}
