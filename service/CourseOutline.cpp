// Reads the titles of a course description; the guids follow the course's own rule,
// LVL<ll>_U<uu>A<aa> with the unit counted over the whole course.
#include "CourseOutline.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

// Builds a tree of levels, units and activities, and an index from guid to place in that tree.
// Both builtIn and load go through parse, which fills the tree first and indexes it last, because
// the index holds pointers into the tree's vectors. Lookups by find use the index alone.
extern const char* const kBuiltInCourse;

namespace {

using json = nlohmann::json;

std::string text(const json& vObject, const char* vKey) {
  auto it = vObject.find(vKey);
  return it != vObject.end() && it->is_string() ? it->get<std::string>() : "";
}

std::string guidOf(int vLevel, int vUnit, int vActivity) {
  char id[16];
  // The remainders keep each number to two digits, so that the 12 characters and the terminator
  // fit into id.
  std::snprintf(id, sizeof id, "LVL%02d_U%02dA%02d", vLevel % 100, vUnit % 100, vActivity % 100);
  return id;
}

}  // namespace

CourseOutline CourseOutline::builtIn() {
  return parse(kBuiltInCourse, "(built in)");
}

CourseOutline CourseOutline::parse(const std::string& vText, const std::string& vName) {
  json doc = json::parse(vText, nullptr, false);
  // Text that is not JSON gives a discarded value, which is no object, so it is refused here as
  // well.
  if (!doc.is_object() || !doc.contains("levels") || !doc["levels"].is_array())
    throw std::invalid_argument("course description " + vName + ": no list of levels");
  std::unordered_map<std::string, std::string> titles;
  if (doc.contains("kinds") && doc["kinds"].is_array())
    for (const auto& kind : doc["kinds"])
      if (kind.is_object()) titles[text(kind, "name")] = text(kind, "title");
  CourseOutline out;
  int unitNumber = 0;
  for (const auto& levelDoc : doc["levels"]) {
    Level& level = out.mLevels.emplace_back();
    level.number = static_cast<int>(out.mLevels.size());
    if (!levelDoc.is_object() || !levelDoc.contains("units") || !levelDoc["units"].is_array())
      throw std::invalid_argument("course description " + vName + ": level " +
                                  std::to_string(level.number) + " has no list of units");
    level.theme = text(levelDoc, "theme");
    for (const auto& unitDoc : levelDoc["units"]) {
      Unit& unit = level.units.emplace_back();
      // The count is not reset for a new level, and a unit without a list of kinds still takes its
      // number, so the guids of later units do not shift.
      unit.number = ++unitNumber;
      unit.theme = unitDoc.is_object() ? text(unitDoc, "theme") : "";
      if (!unitDoc.is_object() || !unitDoc.contains("kinds") || !unitDoc["kinds"].is_array())
        continue;
      for (const auto& kind : unitDoc["kinds"]) {
        std::string name = kind.is_string() ? kind.get<std::string>() : "";
        int number = static_cast<int>(unit.activities.size()) + 1;
        // A kind without a title, or with an empty one, is named by its place in the unit, such as
        // "Activity 2". The count test keeps the lookup from adding an entry for an unknown name.
        std::string title = titles.count(name) && !titles[name].empty()
                                ? titles[name]
                                : "Activity " + std::to_string(number);
        unit.activities.push_back({guidOf(level.number, unit.number, number), title});
      }
    }
  }
  // Indexing waits until the tree is complete, since a growing vector may move its elements and
  // leave earlier pointers dangling.
  out.index();
  return out;
}

CourseOutline CourseOutline::load(const std::string& vPath) {
  std::ifstream in(vPath, std::ios::binary);
  if (!in) throw std::invalid_argument("course description " + vPath + ": cannot be read");
  std::ostringstream all;
  all << in.rdbuf();
  return parse(all.str(), vPath);
}

CourseOutline& CourseOutline::operator=(const CourseOutline& vOther) {
  if (this == &vOther) return *this;
  mLevels = vOther.mLevels;
  // The places point into this copy's own levels.
  index();
  return *this;
}

void CourseOutline::index() {
  mPlaces.clear();
  for (const Level& level : mLevels)
    for (const Unit& unit : level.units)
      for (const Activity& activity : unit.activities)
        mPlaces[activity.guid] = {&level, &unit, &activity};
}

CourseOutline::Place CourseOutline::find(std::string_view vGuid) const {
  auto it = mPlaces.find(std::string(vGuid));
  // The pointers handed out lead into mLevels, so they hold only while this outline lives and is
  // not assigned another.
  return it == mPlaces.end() ? Place{} : it->second;
}
