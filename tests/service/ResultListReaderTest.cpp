// The quick reader of result lists: it reads the usual lists, and whatever it reads it reads as
// the full JSON parser and its checks do; everything else it leaves to them.
#include "ResultListReader.h"

#include <gtest/gtest.h>

namespace {

// The yardstick for the quick reader. The parser throws on malformed JSON, so this is for texts
// that are expected to be valid.
std::vector<ResultEntry> fullRead(const std::string& vText) {
  return ResultEntry::listFromJson(nlohmann::json::parse(vText));
}

// The size check leaves this function on a mismatch, which keeps the loop from indexing past the
// end of b. It leaves only this function: the calling test goes on to its next text.
void expectSame(const std::vector<ResultEntry>& a, const std::vector<ResultEntry>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].guid, b[i].guid);
    EXPECT_EQ(a[i].has_score, b[i].has_score);
    EXPECT_EQ(a[i].percent, b[i].percent);
    EXPECT_EQ(a[i].timestamp, b[i].timestamp);
    EXPECT_EQ(a[i].star, b[i].star);
  }
}

// Success alone is not enough here: each text must be taken by the quick reader and also give the
// same entries as fullRead, so a list that is read but read differently fails too.
TEST(ResultListReader, ReadsUsualListsAsTheFullParserDoes) {
  const std::string kStamp = R"("timestamp":"2024-05-01 12:00:00")";
  const char* const kLists[] = {
      "[]",
      " [ ] ",
      R"([{"guid":"L1U1_A1","has_score":1,"percent":33.3,"timestamp":"2024-05-01 12:00:00","star":2}])",
      // Any order, spaces between tokens, Booleans for has_score.
      "[ {\"star\" : 3 ,\n\"percent\":100, \"guid\":\"a\", \"has_score\":true,\t"
      "\"timestamp\":\"2024-05-01 12:00:00\"}, {\"guid\":\"b\",\"has_score\":false,"
      "\"percent\":0,\"timestamp\":\"2024-05-01 12:00:01\",\"star\":0} ]\r\n",
      // Numbers as the parser writes them back: trailing zeros, exponents, minus zero.
      R"([{"guid":"x","has_score":0,"percent":50.50,"timestamp":"2024-05-01 12:00:00","star":1},)"
      R"({"guid":"y","has_score":0,"percent":1e2,"timestamp":"2024-05-01 12:00:00","star":1},)"
      R"({"guid":"z","has_score":0,"percent":-0,"timestamp":"2024-05-01 12:00:00","star":1},)"
      R"({"guid":"w","has_score":0,"percent":-2.5E-3,"timestamp":"2024-05-01 12:00:00","star":1}])",
  };
  for (const char* text : kLists) {
    // Failures inside expectSame are reported at its own lines, the same for every text; the trace
    // adds which text was being read.
    SCOPED_TRACE(text);
    auto quick = ResultListReader::read(text);
    // Must be an ASSERT, since the next line dereferences the optional and an empty one has no
    // value to give.
    ASSERT_TRUE(quick.has_value());
    expectSame(*quick, fullRead(text));
  }
  // A longer list, built in a loop so that neighbouring entries differ: entry 5 has guid g5,
  // percent 5.5 and star 1, entry 6 has g6, 6.5 and 2. An entry skipped, repeated or given its
  // neighbour's fields would show in the comparison.
  std::string many = "[";
  for (int i = 0; i < 160; ++i)
    many += (i ? "," : "") + std::string(R"({"guid":"g)") + std::to_string(i) +
            R"(","has_score":1,"percent":)" + std::to_string(i) + ".5," + kStamp + R"(,"star":)" +
            std::to_string(i % 4) + "}";
  many += "]";
  auto quick = ResultListReader::read(many);
  ASSERT_TRUE(quick.has_value());
  expectSame(*quick, fullRead(many));
}

// A percent comes back exactly as the parser writes the number, whichever way it was written.
TEST(ResultListReader, WritesPercentsBackAsTheParserDoes) {
  // The percent in an entry is a string, so the comparison is of spelling and not of value: 7.0
  // and 7.00 are the same number, yet both must come out as the full read spells them. To the JSON
  // parser -0.0 is a floating-point number that keeps its sign, while the -0 in the test above is
  // an integer. The last number needs all 17 of its digits; rounded to fewer, it would turn into
  // 0.3.
  const char* const kNumbers[] = {"33.3",        "66.67",
                                  "100.0",       "0.5",
                                  "0.05",        "0.005",
                                  "0.0005",      "0.00005",
                                  "12.30",       "7.0",
                                  "7.00",        "-0.5",
                                  "-12.25",      "-0.0",
                                  "0.0",         "999999.5",
                                  "1000000.5",   "123456.12345678",
                                  "1.123456789", "0.10",
                                  "3.14159265",  "99.99999999",
                                  "5e1",         "0.1e1",
                                  "1234567.25",  "0.30000000000000004"};
  for (const char* number : kNumbers) {
    SCOPED_TRACE(number);
    // Everything around the number stays fixed and valid, so a refusal or a difference comes from
    // the percent alone.
    std::string text = std::string(R"([{"guid":"a","has_score":1,"percent":)") + number +
                       R"(,"timestamp":"2024-05-01 12:00:00","star":1}])";
    auto quick = ResultListReader::read(text);
    ASSERT_TRUE(quick.has_value());
    expectSame(*quick, fullRead(text));
  }
}

// An empty optional does not mean that the text is wrong, only that the quick reader does not
// decide: the escaped quote and the two-byte letter are valid JSON. The test therefore does not
// compare with fullRead, which would throw on texts such as a lone bracket.
TEST(ResultListReader, LeavesEverythingElseToTheFullParser) {
  // The full entries each depart from an acceptable one in a single place, so that no second fault
  // can hide a missing check: a star of 4 where 3 is read above, 1.0 in place of 1, a timestamp
  // without seconds, or 1e999, which is beyond the range of a double. A new case should keep to
  // one departure as well.
  const char* const kTexts[] = {
      "0",
      " 0",
      "",
      "[",
      "[{}]",
      "{}",
      "[] x",
      "[],",
      "[[]]",
      // An escape, a byte outside ASCII, another field, a field twice, a field missing.
      R"([{"guid":"a\"b","has_score":1,"percent":1,"timestamp":"2024-05-01 12:00:00","star":1}])",
      "[{\"guid\":\"\xc3\xa9\",\"has_score\":1,\"percent\":1,\"timestamp\":\"2024-05-01 "
      "12:00:00\",\"star\":1}]",
      R"([{"guid":"a","has_score":1,"percent":1,"timestamp":"2024-05-01 12:00:00","star":1,"x":1}])",
      R"([{"guid":"a","guid":"b","has_score":1,"percent":1,"timestamp":"2024-05-01 12:00:00","star":1}])",
      R"([{"has_score":1,"percent":1,"timestamp":"2024-05-01 12:00:00","star":1}])",
      // Entries that fail a check.
      R"([{"guid":"","has_score":1,"percent":1,"timestamp":"2024-05-01 12:00:00","star":1}])",
      R"([{"guid":"a b","has_score":1,"percent":1,"timestamp":"2024-05-01 12:00:00","star":1}])",
      R"([{"guid":"a","has_score":2,"percent":1,"timestamp":"2024-05-01 12:00:00","star":1}])",
      R"([{"guid":"a","has_score":1,"percent":"1","timestamp":"2024-05-01 12:00:00","star":1}])",
      R"([{"guid":"a","has_score":1,"percent":1e999,"timestamp":"2024-05-01 12:00:00","star":1}])",
      R"([{"guid":"a","has_score":1,"percent":01,"timestamp":"2024-05-01 12:00:00","star":1}])",
      R"([{"guid":"a","has_score":1,"percent":1.,"timestamp":"2024-05-01 12:00:00","star":1}])",
      R"([{"guid":"a","has_score":1,"percent":1,"timestamp":"2024-05-01 12:00","star":1}])",
      R"([{"guid":"a","has_score":1,"percent":1,"timestamp":"2024-05-01 12:00:00","star":4}])",
      R"([{"guid":"a","has_score":1,"percent":1,"timestamp":"2024-05-01 12:00:00","star":1.0}])",
      R"([{"guid":"a","has_score":truex,"percent":1,"timestamp":"2024-05-01 12:00:00","star":1}])",
      R"([{"guid":"a","has_score":1,"percent":1,"timestamp":"2024-05-01 12:00:00","star":1},])",
  };
  for (const char* text : kTexts) {
    SCOPED_TRACE(text);
    // An EXPECT lets the loop go on, so one run shows every text that was wrongly taken.
    EXPECT_FALSE(ResultListReader::read(text).has_value());
  }
}

// Checks both sides of the limit: a list of exactly kMaxEntries is still read, and one entry more
// is left alone.
TEST(ResultListReader, LeavesAListOverTheLimitToTheFullParser) {
  std::string entry =
      R"({"guid":"a","has_score":1,"percent":1,"timestamp":"2024-05-01 12:00:00","star":1})";
  std::string list = "[" + entry;
  // Starts at 1 because the list already holds one entry; for a limit of 3 the loop would add two.
  // The bracket stays open so that the same text can be closed at the limit or after one more
  // entry.
  for (std::size_t i = 1; i < ResultEntry::kMaxEntries; ++i) list += "," + entry;
  EXPECT_TRUE(ResultListReader::read(list + "]").has_value());
  EXPECT_FALSE(ResultListReader::read(list + "," + entry + "]").has_value());
}

}  // namespace
