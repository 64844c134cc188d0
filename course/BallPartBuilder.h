// The ball games' game clips: "Game" is basketball's one game ("mcGame"), each "Hole" a hole of
// golf ("mcLevel_<n>"). A question is spoken and written over three pictures; the ball flies
// into the hoop or the hole after a right answer and past it after a wrong one.
#pragma once

#include "PartBuilder.h"

class BallPartBuilder : public PartBuilder {
 public:
  using PartBuilder::PartBuilder;

  Json build(Context& vPart) override;
  std::string instruction(const std::string& vType) const override {
    return vType == "Game" ? "Find the picture and throw the ball!"
                           : "Find the picture and putt the ball!";
  }
  std::size_t optionLimit(const std::string&) const override { return 6; }
  std::string clipName(const std::string& vType, int vIndex) const override {
    return vType == "Game" ? "mcGame" : "mcLevel_" + std::to_string(vIndex);
  }
  std::string introLabel(const std::string& vType, int vIndex) const override {
    return vType == "Game" ? "Start" : "Level_" + std::to_string(vIndex);
  }
  std::string closingLabel() const override { return "Summary"; }
};
