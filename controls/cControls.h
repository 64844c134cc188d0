// The controls' rows of the element factory: the wrappers of "pb", "hs", "cb", "rb", "sb", "tf",
// "ct", "sv" and "cr" elements.
#pragma once

class cControls {
 public:
  // Call once at start-up, before the first module starts.
  static void fRegister();
};
