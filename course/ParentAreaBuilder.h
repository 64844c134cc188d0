// Builds the menu's parents' corner "mcParents": the "Parents" button with its sync mark, the
// gate with its sum and keypad, and the page of a child's progress with its small map of the
// levels and its scrolling list of every unit's activities.
#pragma once

#include <string>

#include "CourseDescription.h"
#include "Json.h"

class ModuleFile;
class PictureMaker;

class ParentAreaBuilder {
 public:
  static constexpr double ButtonX = 722, ButtonY = 16, ButtonW = 132, ButtonH = 52;
  static constexpr double RowHeight = 52;  // a unit's row in the list of activities
  static constexpr double ViewHeight = 236;
  static constexpr double TwoLineSize = 14;  // a title on two lines in its row

  ParentAreaBuilder(const CourseDescription& vCourse, ModuleFile& vModule, PictureMaker& vPictures);

  // The whole corner, hidden; the menu shows it with the map.
  Json build();

 private:
  Json button();
  Json syncMark();
  Json gate();
  Json keypad();
  Json page();
  Json::Array facts();
  Json::Array levels();
  Json unitCell(const CourseUnit& vUnit);
  Json::Array activityList();
  Json::Array activityRow(const CourseUnit& vUnit, double vY, bool vStripe);
  Json activityTitle(const std::string& vTitle, double vX, double vRowY, double vW);
  Json activityMark(const std::string& vId);

  const CourseDescription& mCourse;
  ModuleFile& mModule;
  PictureMaker& mPictures;
};
