// ovan-tool check COURSE_FOLDER: plays every activity module of a course through headless with
// seeded random input and reports each module's errors; exit code 1 when any module fails.
#pragma once

#include <vector>

#include "Command.h"
#include "cSys.h"

class CheckCommand : public Command {
 public:
  std::string name() const override { return "check"; }
  std::string synopsis() const override {
    return "check COURSE_FOLDER [ID...] [--seed N] [--limit-ms MS] [--jobs N]";
  }
  std::string description() const override;
  int run(const std::vector<std::string>& vArgs, std::ostream& vOut,
          std::ostream& vErr) const override;

  // The controller classes this build has, as the player knows them.
  static std::vector<ClassDefinition> classes();
};
