// "Check" parts: a question per picture ("Find the cat."), the pictures as radio buttons; a
// second Check part of an activity writes the words under the pictures.
#pragma once

#include "PartBuilder.h"

class CheckPartBuilder : public PartBuilder {
 public:
  using PartBuilder::PartBuilder;

  Json build(Context& vPart) override;
  std::string instruction(const std::string&) const override {
    return "Listen and tap the picture!";
  }
};
