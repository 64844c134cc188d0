// The "Drag" type, played by four activity classes with artwork of their own: the match and
// find-and-match games' word cards, the matching game's places, make-a-book's book.
#pragma once

#include "BookPartBuilder.h"
#include "MatchPartBuilder.h"
#include "MatchingPartBuilder.h"

class DragPartBuilder : public PartBuilder {
 public:
  DragPartBuilder(PictureMaker& vPictures, SoundMaker& vSounds)
      : PartBuilder(vPictures, vSounds),
        mMatch(vPictures, vSounds),
        mMatching(vPictures, vSounds),
        mBook(vPictures, vSounds) {}

  Json build(Context& vPart) override;
  std::string instruction(const std::string& vType) const override;

 private:
  PartBuilder& of(const std::string& vClass);

  MatchPartBuilder mMatch;
  MatchingPartBuilder mMatching;
  BookPartBuilder mBook;
};
