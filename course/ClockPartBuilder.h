// The clock game's parts: four digit cards with a colon, under them a number pad. "Learn"
// speaks the time the child enters; "Check" asks for the time of each clock of the unit.
#pragma once

#include "PartBuilder.h"

class ClockPartBuilder : public PartBuilder {
 public:
  using PartBuilder::PartBuilder;

  Json build(Context& vPart) override;
  std::string instruction(const std::string& vType) const override {
    return vType == "Learn" ? "Tap a time on the keys and listen."
                            : "Listen, then tap the time on the keys.";
  }
  // The time a clock face shows as hhmm ("0230" for half past two); empty for a word whose
  // picture is no clock face.
  static std::string timeOf(const CourseWord& vWord);
};
