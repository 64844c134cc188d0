// A menu module for the menu's tests, written as module text: every element and label the menu
// finds by name, with as many units and activities per unit as a test asks for, plus small
// activity modules driven by a test activity class.
#pragma once

#include <string>

class TestDriver;

struct MenuScene {
  // Units the activity pop-up has frames for (the course has 40), activities in each.
  int units = 40;
  int activitiesPerUnit = 2;
  // The controller class the module file names.
  std::string className = "cOvan_Menu";

  // The map's height and where unit u's button stands on it, in the map's coordinates.
  static constexpr double MapHeight = 5200;
  static double unitY(int vUnit) { return MapHeight - 200 - (vUnit - 1) * 120; }

  // "LVL01_U01A01": the level, the unit over the whole course and the activity, two digits each.
  static std::string activityId(int vUnit, int vActivity);

  std::string moduleText() const;
  // Writes Ovan_Menu with its background music, and one activity module per activity, each
  // naming vActivityClass.
  void write(TestDriver& vDriver, const std::string& vActivityClass = "FakeActivity") const;
};
