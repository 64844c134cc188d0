// Catch parts ("Catch", "Catch2", "CatchFree"): the unit's pictures as buttons that fall through
// the sky, or fly across it, and a prompt that names the one to catch.
#pragma once

#include "PartBuilder.h"

class CatchPartBuilder : public PartBuilder {
 public:
  static constexpr std::size_t Questions = 3;

  using PartBuilder::PartBuilder;

  Json build(Context& vPart) override;
  std::string instruction(const std::string& vType) const override {
    return vType == "CatchFree" ? "Catch the picture as it flies past!"
                                : "Catch the falling picture!";
  }
};
