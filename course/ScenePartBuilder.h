// "LearnWithSub", "CheckWithSub" and "CheckWithSub2": a room at the part's label "Main" whose
// items each open a scene of their own at the label of the item's key, with more words inside.
#pragma once

#include "PartBuilder.h"

class ScenePartBuilder : public PartBuilder {
 public:
  using PartBuilder::PartBuilder;

  Json build(Context& vPart) override;
  std::string instruction(const std::string& vType) const override {
    return vType == "LearnWithSub" ? "Tap a thing in the room and look inside!"
                                   : "Listen, find it, and see what is next to it!";
  }
  std::size_t optionLimit(const std::string&) const override { return 6; }

 private:
  // The word's card at vCard as an option, with its answer glow or its animation.
  void option(Context& vPart, Json::Array& vKids, const CourseWord& vWord, double vX, double vY,
              int vFrame);
};
