// "CheckWithListen": a picture is shown, three speakers each say a word, and the child taps the
// card of the speaker that says the picture's name.
#pragma once

#include "PartBuilder.h"

class ListenPartBuilder : public PartBuilder {
 public:
  using PartBuilder::PartBuilder;

  Json build(Context& vPart) override;
  std::string instruction(const std::string&) const override {
    return "Listen to the speakers and tap the one that says the picture!";
  }
  std::size_t optionLimit(const std::string&) const override { return 6; }
};
