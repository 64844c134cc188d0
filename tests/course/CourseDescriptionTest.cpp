// The course description: the sample's shape and identifiers, and faults named by their place.
#include <gtest/gtest.h>

#include <string>

#include "CourseDescription.h"
#include "Error.h"

namespace {

// Level and number follow from the position: index 8 is unit 9, and 8 / 4 + 1 gives level 3. In
// LVL03_U09A02 the head before the underscore is LVL03, and 03, from its fourth character on,
// reads as 3. The test also forbids a second underscore.
TEST(CourseDescription, SampleHasTenLevelsOfFourUnitsWithLevelReadableIds) {
  auto d = CourseDescription::load(OVAN_COURSE_DESCRIPTION);
  ASSERT_EQ(d.levels.size(), 10u);
  auto units = d.units();
  ASSERT_EQ(units.size(), 40u);
  for (std::size_t i = 0; i < units.size(); ++i) {
    EXPECT_EQ(units[i]->number, static_cast<int>(i) + 1);
    EXPECT_EQ(units[i]->level, static_cast<int>(i) / 4 + 1);
  }
  for (const auto& a : d.activities()) {
    // The menu reads the level from the part before the first underscore, fourth character on.
    std::string head = a.id.substr(0, a.id.find('_'));
    EXPECT_EQ(std::stoi(head.substr(3)), a.unit->level) << a.id;
    EXPECT_EQ(a.id.find('_', head.size() + 1), std::string::npos) << a.id;
  }
  EXPECT_EQ(d.activityId(3, 9, 2), "LVL03_U09A02");
}

// The count, both ends and one name from the middle pin the order: an entry added, dropped or
// moved ahead of New Zealand shifts index 12.
TEST(CourseDescription, CountriesAreTheServicesList) {
  auto d = CourseDescription::load(OVAN_COURSE_DESCRIPTION);
  ASSERT_EQ(d.countries.size(), 22u);
  EXPECT_EQ(d.countries.front().id, 1);
  EXPECT_EQ(d.countries.front().name, "Australia");
  EXPECT_EQ(d.countries[12].name, "New Zealand");
  EXPECT_EQ(d.countries.back().id, 22);
  EXPECT_EQ(d.countries.back().name, "Other");
}

// Keys also lose their capitals, so words that differ just in case, spaces or hyphens share a key.
TEST(CourseDescription, KeysKeepLettersAndDigitsOnly) {
  EXPECT_EQ(CourseDescription::keyOf("Ice cream"), "icecream");
  EXPECT_EQ(CourseDescription::keyOf("yo-yo"), "yoyo");
  EXPECT_EQ(CourseDescription::keyOf("TV"), "tv");
}

// A description of 10 levels of 4 units, with one part of the text replaced.
std::string sample(const std::string& vUnit, const std::string& vKinds,
                   const std::string& vCountries) {
  // vUnit becomes the first unit of every level, so a fault in it is reported at level 0, where it
  // is met first. The other three units list the kind a, which vKinds therefore has to define in a
  // description that is to load.
  std::string units;
  for (int u = 0; u < 4; ++u)
    units += std::string(u ? "," : "") + (u == 0 ? vUnit : R"({"theme": "T", "kinds": ["a"],
                          "words": [["a", "1"], ["b", "2"], ["c", "3"], ["d", "4"]]})");
  std::string levels;
  for (int l = 0; l < 10; ++l)
    levels += std::string(l ? "," : "") + R"({"theme": "L", "color": "#ffffff", "units": [)" +
              units + "]}";
  return R"({"title": "T", "kinds": )" + vKinds + R"(, "levels": [)" + levels +
         R"(], "countries": )" + vCountries + "}";
}

// A first unit that offers the kinds vKinds (a JSON list).
std::string unitWith(const std::string& vKinds) {
  return R"({"theme": "T", "kinds": )" + vKinds +
         R"(, "words": [["a", "1"], ["b", "2"], ["c", "3"], ["d", "4"]]})";
}

// The kind "a" of the find activity with the parts vParts (a JSON list).
std::string kindWith(const std::string& vParts, const std::string& vClass = "cHintFind") {
  // The name is fixed to a, so putting two of these in one list makes the duplicate name that a
  // fault case needs.
  return R"({"name": "a", "title": "A", "icon": "x", "class": ")" + vClass + R"(", "parts": )" +
         vParts + "}";
}

// The unit's list sets the order, and the kinds list sets the kind's number: b is named first and
// so becomes A01, while its number is 2 as the second entry of the kinds. Ten levels of 2 + 3
// activities make 50.
TEST(CourseDescription, EachUnitOffersItsOwnKindsInOrder) {
  const std::string kinds = "[" + kindWith(R"(["Check"])") +
                            R"(, {"name": "b", "title": "B", "icon": "y", "class": "cHintFind",
                                  "parts": ["Check2", "CheckWithCombo"]}])";
  auto d = CourseDescription::parse(sample(unitWith(R"(["b", "a"])"), kinds, R"([[1, "X"]])"),
                                    "ok.json");
  auto first = d.activitiesOf(*d.units()[0]);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].id, "LVL01_U01A01");
  EXPECT_EQ(first[0].kind->name, "b");
  EXPECT_EQ(first[0].kind->className, "cHintFind");
  EXPECT_EQ(first[0].kind->parts, (std::vector<std::string>{"Check2", "CheckWithCombo"}));
  EXPECT_EQ(first[0].kind->number, 2);
  EXPECT_EQ(first[1].kind->name, "a");
  EXPECT_EQ(first[1].index, 2);
  EXPECT_EQ(d.activitiesOf(*d.units()[1]).size(), 1u);
  // The first unit of every level offers two, the other three one each.
  EXPECT_EQ(d.activities().size(), 10u * (2u + 3u));
}

// The description built from the plain parts must load first; otherwise a case could fail for some
// other reason than the part it changes. Places count from 0, so /kinds/0/parts/1 is the second
// part of the first kind.
TEST(CourseDescription, FaultsNameTheirPlace) {
  const std::string unit = unitWith(R"(["a"])");
  const std::string acts = "[" + kindWith(R"(["Check"])") + "]";
  const std::string countries = R"([[1, "X"]])";
  EXPECT_NO_THROW(CourseDescription::parse(sample(unit, acts, countries), "ok.json"));
  struct Case {
    std::string text, fault;
  };
  // Listing the kind a five times breaks two rules, and the limit of four is the one reported, so
  // the count is checked before duplicates. The last case is not complete JSON and has no place to
  // name, so the file name is what its message must show.
  const Case cases[] = {
      {sample(unit, "[" + kindWith(R"(["Drag9"])") + "]", countries),
       "at \"/kinds/0/parts/0\": cHintFind plays no part type \"Drag9\""},
      {sample(unit, "[" + kindWith(R"(["Check", "Learn"])") + "]", countries),
       "at \"/kinds/0/parts/1\": a Learn part waits for the child to go on: a part must follow it"},
      {sample(unit, "[" + kindWith(R"(["Check"])", "cNoSuch") + "]", countries),
       "at \"/kinds/0/class\": no activity class \"cNoSuch\" the course can build"},
      {sample(unit, "[" + kindWith(R"([])") + "]", countries),
       "at \"/kinds/0/parts\": expected at least 1 entries"},
      {sample(unit, "[" + kindWith(R"(["Check"])") + "," + kindWith(R"(["Check2"])") + "]",
              countries),
       "at \"/kinds/1/name\": two kinds are named \"a\""},
      {sample(unit, R"([{"name": "a", "title": "A", "parts": ["Check"]}])", countries),
       "at \"/kinds/0/icon\": missing"},
      {sample(unitWith(R"(["a", "b"])"), acts, countries),
       "at \"/levels/0/units/0/kinds/1\": no kind named \"b\" in \"/kinds\""},
      {sample(unitWith(R"(["a", "a"])"), acts, countries),
       "at \"/levels/0/units/0/kinds/1\": the unit lists the kind \"a\" twice"},
      {sample(unitWith(R"(["a", "a", "a", "a", "a"])"), acts, countries),
       "at \"/levels/0/units/0/kinds\": at most 4 kinds a unit: its pop-up holds four"},
      {sample(unitWith(R"([])"), acts, countries),
       "at \"/levels/0/units/0/kinds\": expected at least 1 entries"},
      {sample(R"({"theme": "T", "words": [["a", "1"], ["b", "2"], ["c", "3"], ["d", "4"]]})", acts,
              countries),
       "at \"/levels/0/units/0/kinds\": missing"},
      {sample(R"({"theme": "T", "kinds": ["a"], "words": [["a", "1"], ["b", "2"], ["c", "3"]]})",
              acts, countries),
       "at \"/levels/0/units/0/words\": expected at least 4 entries"},
      {sample(R"({"theme": "T", "kinds": ["a"],
                  "words": [["Cat", "1"], ["cat", "2"], ["c", "3"], ["d", "4"]]})",
              acts, countries),
       "at \"/levels/0/units/0/words/1/0\": two words of the unit read \"cat\""},
      {sample(unit, acts, R"([[1, "X"], [1, "Y"]])"),
       "at \"/countries/1/0\": country 1 stands twice"},
      {sample(unit, acts, R"([[0.5, "X"]])"), "at \"/countries/0/0\": expected a whole number"},
      {"{", "bad.json: "},
  };
  for (const auto& c : cases) {
    try {
      CourseDescription::parse(c.text, "bad.json");
      // ADD_FAILURE notes the missing error and lets the loop go on, so one bad case does not hide
      // the others.
      ADD_FAILURE() << "no error for " << c.fault;
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("bad.json"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
