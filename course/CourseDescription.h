// The sample course as its description file gives it: the kinds of activity with their class
// and parts, levels, units with their words and kinds, the voice and the sign-up's countries.
#pragma once

#include <string>
#include <vector>

struct CourseWord {
  std::string text;   // as spoken and shown: "ice cream"
  std::string key;    // as it rides in element and sound names: "icecream"
  std::string emoji;  // the picture
};

struct CourseUnit {
  int level = 0;   // 1 to 10
  int number = 0;  // 1 to 40 over the whole course
  std::string theme;
  std::vector<CourseWord> words;
  std::vector<std::size_t> kinds;  // the unit's activities, in pop-up order: entries of kinds
};

struct CourseLevel {
  int number = 0;
  std::string theme;
  unsigned color = 0;  // 0xRRGGBB: the level's band on the map and its activities' background
  std::vector<CourseUnit> units;
};

// One kind of activity, as units list it by name: its controller class and its parts, in
// order, by part type.
struct CourseActivityKind {
  std::string name;
  std::string title;
  std::string icon;
  std::string className;
  std::vector<std::string> parts;
  int number = 0;  // 1-based place in the description's list
  // Rhyme kinds: per level, its rhyme groups, each of words that rhyme ("cat", "hat").
  std::vector<std::vector<std::vector<CourseWord>>> rhymes;
  // Listen-and-record kinds: the lines of the scene, one a segment.
  std::vector<std::string> lines;
};

struct CourseActivity {
  std::string id;  // LVL<ll>_U<uu>A<aa>
  const CourseUnit* unit = nullptr;
  const CourseActivityKind* kind = nullptr;
  int index = 0;  // 1-based position in the unit
};

struct CourseCountry {
  int id = 0;
  std::string name;
};

struct CourseVoice {
  std::string name = "en-us+f3";
  int speed = 125;
  int pitch = 60;
};

class CourseDescription {
 public:
  static constexpr int Levels = 10;
  static constexpr int UnitsPerLevel = 4;
  // The unit pop-up holds four activities.
  static constexpr std::size_t KindsPerUnit = 4;

  // Throws Error naming the file and the place of the fault.
  static CourseDescription load(const std::string& vPath);
  static CourseDescription parse(const std::string& vText, const std::string& vName);

  // "LVL03_U09A02": the level from the fourth character of the part before the underscore.
  static std::string activityId(int vLevel, int vUnit, int vActivity);
  // Lower-case letters and digits of a word, so that it can ride in names split at "_".
  static std::string keyOf(const std::string& vText);

  std::string title;
  CourseVoice voice;
  std::vector<CourseActivityKind> kinds;
  std::vector<CourseLevel> levels;
  std::vector<CourseCountry> countries;

  std::vector<const CourseUnit*> units() const;
  std::vector<CourseActivity> activities() const;
  std::vector<CourseActivity> activitiesOf(const CourseUnit& vUnit) const;
};
