// ovan-tool check's work: plays every activity module of a course headless on a virtual clock,
// started as the menu starts it, with a seeded random child at the screen, until it hands over
// its result, raises an error or runs out of time, and reports each module on one line. A module
// passes only if the child saw every one of its parts on the way.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cSys.h"

class CheckMenu;
class RandomPlayer;
class TestDriver;

class CourseCheck {
 public:
  struct Options {
    unsigned seed = 1;
    // Virtual time a module may take to reach its result.
    double limitMs = 20 * 60 * 1000;
  };

  // How one module fared.
  struct Report {
    std::string id;
    bool ok = false;
    // OK: the stars of the result record, or -1 for an unscored activity.
    int stars = -1;
    // FAIL: what went wrong, and the state the module's controller was in ("?" when it tells
    // none).
    std::string message;
    std::string state;
    // OK: the virtual time to the result; FAIL: to the failure.
    double virtualMs = 0;
    // OK: no "pbNextActivity" showed after the result, so the module was not left.
    bool stayed = false;
    // "OK    U01A01  2 stars after 3 min 12 s" or "FAIL  U01A02  <message> (state "Init", after
    // 0 s)".
    std::string line() const;
  };

  // vClasses are the controller classes the course's modules may name.
  CourseCheck(std::string vFolder, std::vector<ClassDefinition> vClasses, Options vOptions)
      : mFolder(std::move(vFolder)), mClasses(std::move(vClasses)), mOptions(vOptions) {}

  // The activity modules of the course: each folder <id> that holds <id>.ovm, by name. The menu
  // and the video player at the top of the folder are not activities.
  static std::vector<std::string> modules(const std::string& vFolder);

  Report check(const std::string& vId) const;
  // Checks each of vIds, writing a line per module and a summary; true when every one is OK.
  bool run(const std::vector<std::string>& vIds, std::ostream& vOut) const;
  // "3 modules: 2 OK, 1 FAIL".
  static std::string summary(std::size_t vCount, std::size_t vFailed);

 private:
  // Drives the module started under vMenu until it ends, fails or runs out of time.
  void play(TestDriver& vDriver, CheckMenu& vMenu, RandomPlayer& vChild, Report& vReport) const;

  std::string mFolder;
  std::vector<ClassDefinition> mClasses;
  Options mOptions;
};
