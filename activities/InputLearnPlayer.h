// The typed-input activity's "Learn" pages: option buttons that each play their animation from
// the one clip "mcAnimations", at its label "Option_<x>".
#pragma once

#include <string>

#include "PartPlayer.h"

class cMovieClip;

class InputLearnPlayer : public PartPlayer {
 public:
  using PartPlayer::PartPlayer;

  bool fSetUp() override;
  bool fEnter(const std::string& vState) override;
  bool fDone() override;
  bool fClick(const Handle& vTarget) override;

 private:
  cMovieClip& fAnimations() const;
};
