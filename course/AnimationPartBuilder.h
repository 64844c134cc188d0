// "Animation" parts: a short scene "mcAnimation" in which the unit's pictures come out one by
// one with their words and bob hello; a tap on the scene pauses and resumes it, and the
// module's "pbSkip" ends it.
#pragma once

#include "PartBuilder.h"

class AnimationPartBuilder : public PartBuilder {
 public:
  using PartBuilder::PartBuilder;

  Json build(Context& vPart) override;
  std::string instruction(const std::string&) const override {
    return "Watch the pictures say hello! Tap them to stop.";
  }
  std::size_t optionLimit(const std::string&) const override { return 6; }
  Json::Array moduleChildren(ModuleFile& vModule) override;
};
