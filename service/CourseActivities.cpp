// Reads the levels, units and activities of a course description, and checks guids against them
// by their digits, without a table lookup: ResultSync checks every entry it is sent.
#include "CourseActivities.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <stdexcept>

// Flattens a course description into two parallel vectors, indexed by unit number minus one: the
// unit's level and its count of activities. Both builtIn and load go through parse, which fills
// the vectors or throws. After that, has only compares the digits of a guid with them.
extern const char* const kBuiltInCourse;

namespace {

using json = nlohmann::json;

// Identifiers carry two digits each.
constexpr std::size_t kMaxNumber = 99;

const json& listAt(const json& vObject, const char* vKey, const std::string& vAt,
                   const std::string& vName) {
  auto it = vObject.is_object() ? vObject.find(vKey) : vObject.end();
  // Numbers start at 1 and end at 99, so an empty list is refused like an overlong one. A value
  // that is no object ends here too, through end().
  if (it == vObject.end() || !it->is_array() || it->empty() || it->size() > kMaxNumber)
    throw std::invalid_argument("course description " + vName + " at \"" + vAt + "/" + vKey +
                                "\": expected a list of 1 to 99 entries");
  return *it;
}

int twoDigits(std::string_view v) {
  if (v.size() != 2 || v[0] < '0' || v[0] > '9' || v[1] < '0' || v[1] > '9') return -1;
  return (v[0] - '0') * 10 + (v[1] - '0');
}

}  // namespace

const CourseActivities& CourseActivities::builtIn() {
  static const CourseActivities k = parse(kBuiltInCourse, "(built in)");
  return k;
}

CourseActivities CourseActivities::parse(const std::string& vText, const std::string& vName) {
  json doc = json::parse(vText, nullptr, false);
  if (doc.is_discarded())
    throw std::invalid_argument("course description " + vName + ": not valid JSON");
  CourseActivities out;
  const json& levels = listAt(doc, "levels", "", vName);
  for (std::size_t l = 0; l < levels.size(); ++l) {
    std::string at = "/levels/" + std::to_string(l);
    const json& units = listAt(levels[l], "units", at, vName);
    for (std::size_t u = 0; u < units.size(); ++u) {
      // Each unit offers its own kinds of activity, A01 on in the order it lists them.
      std::string ua = at + "/units/" + std::to_string(u);
      // The index runs on across levels: after 4 units in level 1, the first unit of level 2 is
      // stored at index 4, as unit 5.
      out.mUnitLevels.push_back(static_cast<int>(l) + 1);
      out.mUnitActivities.push_back(static_cast<int>(listAt(units[u], "kinds", ua, vName).size()));
    }
  }
  // listAt bounds the units of one level only: two levels of 60 units pass it and are refused here
  // at 120.
  if (out.mUnitLevels.size() > kMaxNumber)
    throw std::invalid_argument("course description " + vName + ": more than 99 units");
  return out;
}

CourseActivities CourseActivities::load(const std::string& vPath) {
  std::ifstream in(vPath, std::ios::binary);
  if (!in) throw std::invalid_argument("course description " + vPath + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return parse(text.str(), vPath);
}

std::size_t CourseActivities::size() const {
  std::size_t n = 0;
  for (int a : mUnitActivities) n += static_cast<std::size_t>(a);
  return n;
}

bool CourseActivities::has(std::string_view v) const {
  // The length is tested first, so the fixed offsets stay inside the text. In LVL02_U05A03 the
  // level stands at 3, the unit at 7 and the activity at 10.
  if (v.size() != 12 || v.substr(0, 3) != "LVL" || v.substr(5, 2) != "_U" || v[9] != 'A')
    return false;
  int level = twoDigits(v.substr(3, 2));
  int unit = twoDigits(v.substr(7, 2));
  int activity = twoDigits(v.substr(10, 2));
  if (unit < 1 || static_cast<std::size_t>(unit) > mUnitLevels.size()) return false;
  const auto at = static_cast<std::size_t>(unit) - 1;
  // A level or activity that is not two digits arrives as -1 and fails here, since stored levels
  // start at 1.
  return mUnitLevels[at] == level && activity >= 1 && activity <= mUnitActivities[at];
}
