// "Memory" parts: the unit's words as pairs of cards, a picture and its word, face down in a
// grid of backs, and the three-minute clock.
#pragma once

#include "PartBuilder.h"

class MemoryPartBuilder : public PartBuilder {
 public:
  using PartBuilder::PartBuilder;

  Json build(Context& vPart) override;
  std::string instruction(const std::string&) const override {
    return "Turn two cards. Find each picture and its word!";
  }
  // Six pairs: twelve cards in three rows of four.
  std::size_t optionLimit(const std::string&) const override { return 6; }
};
