// The matching game's "Drag" part: a row of word places, each "mcDrop_<key>" the word's picture
// on a green card that the activity keeps transparent until the picture is dropped on it.
#pragma once

#include "PartBuilder.h"

class MatchingPartBuilder : public PartBuilder {
 public:
  using PartBuilder::PartBuilder;

  Json build(Context& vPart) override;
  std::string instruction(const std::string&) const override {
    return "Put each picture on its word!";
  }
};
