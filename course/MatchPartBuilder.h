// The match game's parts: "Drag" drags the pictures onto the cards of their words, "Drag2" the
// words onto their pictures; the targets stand in a row above the items, in another order.
#pragma once

#include "PartBuilder.h"

class MatchPartBuilder : public PartBuilder {
 public:
  using PartBuilder::PartBuilder;

  Json build(Context& vPart) override;
  std::string instruction(const std::string& vType) const override {
    return vType == "Drag2" ? "Drag each word onto its picture!"
                            : "Drag each picture onto its word!";
  }

 private:
  // A card the child drops on: its face, the solid "mcHitArea" over all of it, and the item
  // lying in place ("mcCorrect_<key>", hidden until placed).
  Json target(Context& vPart, const CourseWord& vWord, bool vShowsPicture);
  // The item's resting place ("hsOption_<key>") and its image that follows the finger
  // ("mcDrag_<key>", drawn about its origin, which the pick-up puts under the finger).
  Json::Array item(Context& vPart, const CourseWord& vWord, bool vIsWord, double vX, double vY);
};
