// Pictures of the generated course for the documentation: the map, a unit pop-up, the sign-in
// and sign-up forms with the keyboard, a question and a result, drawn headless from the module
// files as a child would first see them.
#pragma once

#include <string>
#include <vector>

class CourseShots {
 public:
  explicit CourseShots(std::string vCourseFolder) : mCourse(std::move(vCourseFolder)) {}

  // Writes course-*.png into vFolder; returns the files written.
  std::vector<std::string> write(const std::string& vFolder) const;

 private:
  std::string mCourse;
};
