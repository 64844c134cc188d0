// "Learn" pages: the unit's pictures with their words as options "rbOption_<key>"; a tap plays
// the option's "mcAnimation_<key>" (the picture dances and its word grows under it), the
// speaker "pbAudio_<key>" says the word, and "pbPart_<n + 1>" goes on to the next part.
#pragma once

#include "PartBuilder.h"

class LearnPartBuilder : public PartBuilder {
 public:
  using PartBuilder::PartBuilder;

  Json build(Context& vPart) override;
  std::string instruction(const std::string&) const override {
    return "Tap a picture to see its word. Tap the speaker to hear it!";
  }
  std::size_t optionLimit(const std::string&) const override { return 6; }

 private:
  Json animation(Context& vPart, const CourseWord& vWord, double vW, double vH);
};
