// Rhyme levels ("mcLevel_<n>"): two baskets, each headed by the word its group rhymes with, the
// other words of the groups as cards that wait on a holder one at a time, and a slot in its
// basket for each card.
#pragma once

#include "PartBuilder.h"

class RhymeLevelBuilder : public PartBuilder {
 public:
  using PartBuilder::PartBuilder;

  Json build(Context& vPart) override;
  std::string instruction(const std::string&) const override {
    return "Drag each picture to the word it rhymes with!";
  }
  std::string childName(const Context& vPart) const override {
    return "mcLevel_" + std::to_string(vPart.index);
  }
};
