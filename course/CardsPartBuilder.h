// "CheckMultiple": cards of three pictures each; numbered speaker buttons on the left pick the
// question heard ("Where is the cat?"), and the child taps the picture it names.
#pragma once

#include "PartBuilder.h"

class CardsPartBuilder : public PartBuilder {
 public:
  using PartBuilder::PartBuilder;

  Json build(Context& vPart) override;
  std::string instruction(const std::string&) const override {
    return "Tap a speaker, listen, and find the picture.";
  }
  std::size_t optionLimit(const std::string&) const override { return 6; }
};
