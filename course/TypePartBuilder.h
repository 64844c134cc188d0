// "Check" of the typed answers: the picture of a word pops in, the word is heard, and the child
// types it, or the number it names, on a keypad of big keys, then the green tick.
#pragma once

#include "PartBuilder.h"

class TypePartBuilder : public PartBuilder {
 public:
  using PartBuilder::PartBuilder;

  Json build(Context& vPart) override;
  std::string instruction(const std::string&) const override {
    return "Listen, then type the answer and press the tick.";
  }
  // The answer a word takes: the digits of a number word, else the word itself when it is a
  // short word of plain letters; empty when it cannot be typed on four keys.
  static std::string answerOf(const CourseWord& vWord);
};
