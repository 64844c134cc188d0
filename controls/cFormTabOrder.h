// The form tab order: which input fields of the account form clip take part in keyboard tab
// navigation on the frames that have them, and their positions, top to bottom as laid out.
#pragma once

#include <string>
#include <vector>

class cMovieClip;

class cFormTabOrder {
 public:
  // The input fields of a frame of "mcForm" as the frame lists them; empty for other frames.
  static const std::vector<std::string>& fFields(int vFrame);
  // Gives the fields of vForm's current frame tab positions from 1, top to bottom (left to
  // right on one level). A listed field missing from the frame raises the fGetChild error.
  static void fApply(const cMovieClip& vForm);
};
