// "CheckWithProgress": a path of stepping stones along the bottom; each right answer hops the
// turtle one stone on, and the stones are as many as the questions asked.
#pragma once

#include "PartBuilder.h"

class ProgressPartBuilder : public PartBuilder {
 public:
  using PartBuilder::PartBuilder;

  Json build(Context& vPart) override;
  std::string instruction(const std::string&) const override {
    return "Find the picture and help the turtle home!";
  }
  std::size_t optionLimit(const std::string&) const override { return 6; }

 private:
  // "mcProgress": the stones, the home, and the turtle at each step and on its way.
  Json path(ModuleFile& vModule, int vSteps);
};
