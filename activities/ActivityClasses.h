// The activity classes of this build: the one list that the menu, `ovan --module` and
// `ovan-tool check` register. A new class is its file pair and one line in ActivityClasses.cpp.
#pragma once

#include <vector>

#include "cSys.h"

class ActivityClasses {
 public:
  static const std::vector<ClassDefinition>& list();
};
