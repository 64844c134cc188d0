// A click on "rbOption_<x>" of a Learn page plays that option's animation.
#include "LearnPagePlayer.h"

#include "cOvan_Main.h"
#include "cString.h"

bool LearnPagePlayer::fClick(const Handle& vTarget) {
  if (!vTarget) return false;
  const std::string& name = vTarget.element()->name();
  if (cString::fPrefix(name) != "rbOption") return false;
  mActivity.fLearnOptionClick(cString::fSuffix(name));
  return true;
}
