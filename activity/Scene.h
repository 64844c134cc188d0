// Small operations on the artwork that every activity and its part players share: show, select,
// enable, stop at the first frame, and the suffix of a name. Each takes the empty handle quietly,
// so that optional elements need no check at the call.
#pragma once

#include <string>
#include <vector>

#include "Handle.h"

class Scene {
 public:
  static void fShow(const Handle& vElement, bool vVisible);
  static void fShowAll(const std::vector<Handle>& vElements, bool vVisible);
  // Radio buttons, check boxes and push buttons all keep a selected state.
  static void fSelect(const Handle& vElement, bool vSelected);
  static void fEnable(const Handle& vElement, bool vEnabled);
  static void fStopAtFirstFrame(const Handle& vElement);
  // Stopped at frame 1 and hidden: the resting state of question and feedback clips.
  static void fRest(const std::vector<Handle>& vClips);
  // The text after the first underscore of the element's name ("cat" of "rbOption_cat").
  static std::string fSuffix(const Handle& vElement);
  static bool fVisible(const Handle& vElement);
};
