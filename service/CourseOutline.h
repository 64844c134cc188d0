// The course's levels, units and activities with their themes and titles, from the course
// description: what the parents' pages name a child's results by.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CourseOutline {
 public:
  struct Activity {
    std::string guid;
    std::string title;
  };
  struct Unit {
    int number = 0;  // counted over the whole course, from 1
    std::string theme;
    std::vector<Activity> activities;
  };
  struct Level {
    int number = 0;
    std::string theme;
    std::vector<Unit> units;
  };
  // Where an activity stands in the course.
  struct Place {
    const Level* level = nullptr;
    const Unit* unit = nullptr;
    const Activity* activity = nullptr;
  };

  // The sample course's description, built into the program.
  static CourseOutline builtIn();
  // Throws std::invalid_argument naming vName when the text is not a course description.
  static CourseOutline parse(const std::string& vText, const std::string& vName);
  static CourseOutline load(const std::string& vPath);

  CourseOutline() = default;
  CourseOutline(const CourseOutline& vOther) { *this = vOther; }
  CourseOutline& operator=(const CourseOutline& vOther);

  const std::vector<Level>& levels() const { return mLevels; }
  // Nothing (all null) for a guid that is not one of the course's activities.
  Place find(std::string_view vGuid) const;

 private:
  void index();

  std::vector<Level> mLevels;
  std::unordered_map<std::string, Place> mPlaces;
};
