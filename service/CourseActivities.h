// The activities of the course the service serves, from the course description (the file the
// course builder reads): the only guids a child's result list may hold, one entry each.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class CourseActivities {
 public:
  // The sample course's description, built into the program.
  static const CourseActivities& builtIn();
  // Throws std::invalid_argument naming vName and the place of the fault.
  static CourseActivities parse(const std::string& vText, const std::string& vName);
  static CourseActivities load(const std::string& vPath);

  // Whether vGuid is the identifier of one of the course's activities: "LVL<ll>_U<uu>A<aa>",
  // two digits each, with the unit counted over the whole course and l the unit's level.
  bool has(std::string_view vGuid) const;
  std::size_t size() const;

 private:
  std::vector<int> mUnitLevels;      // the level of each unit, from unit 1
  std::vector<int> mUnitActivities;  // how many activities each unit offers
};
