// The option click of a Learn page, for the classes whose Learn pages play one animation per
// option: the engine plays the page, this player answers its options.
#pragma once

#include "PartPlayer.h"

class LearnPagePlayer : public PartPlayer {
 public:
  using PartPlayer::PartPlayer;
  bool fClick(const Handle& vTarget) override;
};
