// "CheckWithSub3": each word is found twice, first its picture among pictures, then its written
// word among words; what is found stays ticked.
#pragma once

#include "PartBuilder.h"

class TwoTurnPartBuilder : public PartBuilder {
 public:
  using PartBuilder::PartBuilder;

  Json build(Context& vPart) override;
  std::string instruction(const std::string&) const override {
    return "Find the picture, then find its word!";
  }
  std::size_t optionLimit(const std::string&) const override { return 4; }
};
