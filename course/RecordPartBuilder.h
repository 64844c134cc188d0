// "Record" parts: a short scene in which a friend says three lines, one at a time, and the
// control bar with which the child watches a line again, records it, stops, listens to itself
// and goes on.
#pragma once

#include "PartBuilder.h"

class RecordPartBuilder : public PartBuilder {
 public:
  using PartBuilder::PartBuilder;

  Json build(Context& vPart) override;
  std::string instruction(const std::string&) const override { return "Listen, then say it too!"; }
};
