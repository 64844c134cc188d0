// The course's activities as the service reads them from a course description.
#include "CourseActivities.h"

#include <gtest/gtest.h>

namespace {

TEST(CourseActivitiesTest, TheSampleCourseHasItsHundredAndSixtyActivities) {
  const auto& course = CourseActivities::builtIn();
  EXPECT_EQ(course.size(), 160u);
  for (const char* guid : {"LVL01_U01A01", "LVL01_U04A04", "LVL03_U09A02", "LVL10_U40A04"})
    EXPECT_TRUE(course.has(guid)) << guid;
  // Unit numbers run on from level to level, so unit 4 exists under LVL01 and is unknown under
  // LVL02. The last four texts check the form: a digit short, a dash for the underscore, a
  // trailing space, nothing at all.
  for (const char* guid : {"LVL01_U01A05", "LVL02_U04A01", "LVL10_U41A01", "LVL00_U00A00",
                           "LVL01_U01A0", "LVL01-U01A01", "LVL01_U01A01 ", ""})
    EXPECT_FALSE(course.has(guid)) << guid;
}

TEST(CourseActivitiesTest, ADescriptionGivesItsOwnUnitsAndActivities) {
  auto course = CourseActivities::parse(
      R"({"levels": [{"units": [{"kinds": ["a", "b"]}, {"kinds": ["a", "b"]}]},
                     {"units": [{"kinds": ["b"]}]}]})",
      "small.json");
  // Units of 2, 2 and 1 activities make 5. The second level's only unit is U03, as two units come
  // before it.
  EXPECT_EQ(course.size(), 5u);
  EXPECT_TRUE(course.has("LVL01_U02A02"));
  EXPECT_TRUE(course.has("LVL02_U03A01"));
  EXPECT_FALSE(course.has("LVL01_U03A01"));
  EXPECT_FALSE(course.has("LVL02_U03A02"));

  // Each message must carry the name passed to parse and, for a wrong shape, the zero-based path
  // to the place.
  const std::pair<const char*, const char*> bad[] = {
      {"{", "small.json: not valid JSON"},
      {R"({"levels": [{"units": [{}]}]})", "small.json at \"/levels/0/units/0/kinds\""},
      {R"({"levels": [{"units": []}]})", "small.json at \"/levels/0/units\""},
  };
  for (const auto& [text, message] : bad) {
    try {
      CourseActivities::parse(text, "small.json");
      // Reached only if parse did not throw.
      ADD_FAILURE() << text;
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
    }
  }
}

}  // namespace
