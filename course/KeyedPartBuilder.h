// "Check2" and "Check3" parts: numbered questions over lettered options, answered through the
// key "tfAnswers"; Check2 shows pictures ("Where is the cat?"), Check3 words to be heard.
#pragma once

#include "PartBuilder.h"

class KeyedPartBuilder : public PartBuilder {
 public:
  using PartBuilder::PartBuilder;

  Json build(Context& vPart) override;
  std::string instruction(const std::string& vType) const override {
    return vType == "Check3" ? "Listen and tap the word!" : "Where is it? Listen and tap!";
  }
  std::size_t optionLimit(const std::string&) const override { return 4; }
};
