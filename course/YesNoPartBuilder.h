// "YesNo" and "YesNo2": a picture with a question under it ("Is it a dog?"), answered with a
// green yes or a red no; in YesNo2 the buttons come once the question has been heard.
#pragma once

#include "PartBuilder.h"

class YesNoPartBuilder : public PartBuilder {
 public:
  using PartBuilder::PartBuilder;

  Json build(Context& vPart) override;
  std::string instruction(const std::string&) const override {
    return "Look and listen: yes or no?";
  }
  std::size_t optionLimit(const std::string&) const override { return 6; }
};
