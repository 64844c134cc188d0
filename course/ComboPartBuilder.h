// "CheckWithCombo" parts: the pictures as check boxes, each question a pair to find
// ("Find the cat and the dog.").
#pragma once

#include "PartBuilder.h"

class ComboPartBuilder : public PartBuilder {
 public:
  using PartBuilder::PartBuilder;

  Json build(Context& vPart) override;
  std::string instruction(const std::string&) const override {
    return "Listen and find two pictures!";
  }
};
