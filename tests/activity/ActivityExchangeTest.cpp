// The result record's one reader: a record as an activity sends it is read whole, and each fault
// is refused with the field it lies in.
#include <gtest/gtest.h>

#include "ActivityExchange.h"
#include "Error.h"

namespace {

// Writes a result record to JSON, reads it back, and feeds the reader damaged copies. goodRecord()
// gives a record whose fields are all valid, so a case that spoils one of them can be refused for
// that field alone. Spoiled fields are checked by the full text of the error, while data that is
// no object at all only has to raise Error.
Json goodRecord() {
  return ResultRecord{"LVL01_U01A01", 1, 66, 2, "2024-10-09 14:05:09", true}.fToJson();
}

TEST(ResultRecord, ReadsWhatItWrites) {
  ResultRecord r = ResultRecord::fRead(Value(goodRecord()));
  EXPECT_EQ(r.vID, "LVL01_U01A01");
  EXPECT_EQ(r.vHasScore, 1);
  EXPECT_EQ(r.vPercent, 66);
  EXPECT_EQ(r.vStars, 2);
  EXPECT_EQ(r.vTimeStamp, "2024-10-09 14:05:09");
  EXPECT_TRUE(r.vNext);
}

TEST(ResultRecord, EachFaultNamesItsField) {
  struct Case {
    const char* field;
    Json value;  // null: the field is left out
    const char* message;
  };
  const Case cases[] = {
      {"vID", Json(), "the result record has no field vID"},
      {"vID", Json(7), "the result record's vID is 7, not a text"},
      {"vID", Json(""), "the result record's vID is empty"},
      {"vStars", Json(4), "the result record's vStars 4 is not a whole number from 0 to 3"},
      {"vStars", Json(-1), "the result record's vStars -1 is not a whole number from 0 to 3"},
      {"vStars", Json(1.5), "the result record's vStars 1.5 is not a whole number from 0 to 3"},
      {"vStars", Json("3"), "the result record's vStars is \"3\", not a number"},
      {"vPercent", Json(101),
       "the result record's vPercent 101 is not a whole number from 0 to 100"},
      {"vHasScore", Json(2), "the result record's vHasScore 2 is not a whole number from 0 to 1"},
      {"vTimeStamp", Json(), "the result record has no field vTimeStamp"},
      {"vNext", Json(1), "the result record's vNext is 1, not true or false"},
  };
  for (const auto& c : cases) {
    // A fresh record for each case keeps one fault from carrying over into the next.
    Json record = goodRecord();
    if (c.value.isNull())
      record.object().erase(c.field);
    else
      record[c.field] = c.value;
    try {
      ResultRecord::fRead(record);
      // Reached only when the reader accepted the fault. It records a failure without ending the
      // test, so the remaining cases still run.
      ADD_FAILURE() << c.field << " " << c.value.dump() << " was read";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(ResultRecord, DataThatIsNoRecordIsRefused) {
  EXPECT_THROW(ResultRecord::fRead(Value()), Error);
  EXPECT_THROW(ResultRecord::fRead(Value("LVL01_U01A01")), Error);
  // An array is JSON too, but it has no named fields.
  EXPECT_THROW(ResultRecord::fRead(Json(Json::Array{})), Error);
}

}  // namespace
