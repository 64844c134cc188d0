// The program's entry: initialises the runtime, makes the menu controller class known and asks
// for the menu module; everything else follows from the signals the menu receives.
#pragma once

#include <string>

#include "cSys.h"

class Main {
 public:
  static inline const std::string MenuModule = "Ovan_Menu";

  // vMenu is the menu controller class (cOvan_Menu), which lives above the framework.
  static void fStart(const ClassDefinition& vMenu);
  // An author's run of one module on its own, with the class its file names.
  static void fStartModule(const std::string& vModule);
};
