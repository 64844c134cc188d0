// Make-a-book's "Drag" part: a picture book with a title page and one page per word (four to
// six), the pictures to drag onto the pages, a sticker for every page done, page buttons and a
// listen button under every picture.
#pragma once

#include "PartBuilder.h"

class BookPartBuilder : public PartBuilder {
 public:
  using PartBuilder::PartBuilder;

  Json build(Context& vPart) override;
  std::string instruction(const std::string&) const override { return "Make a picture book!"; }

 private:
  // "mcBook": the cover at "Title", then "Page_<i>" for every word.
  Json book(Context& vPart);
};
