// The formats of a text, as runs of characters that share one complete format (every field set).
#pragma once

#include <vector>

#include "Element.h"

class TextRuns {
 public:
  struct Run {
    int begin = 0;
    int end = 0;
    TextFormat format;
  };

  // vFormat with the open fields of vOver taken from vBase.
  static TextFormat merged(const TextFormat& vBase, const TextFormat& vOver);

  // One run of vFormat over vLength characters.
  void reset(int vLength, const TextFormat& vFormat);
  // Applies the set fields of vFormat to vBegin..vEnd.
  void apply(const TextFormat& vFormat, int vBegin, int vEnd);
  // The fields that every character of vBegin..vEnd shares; the others open. An empty range
  // reads the character before it (or the first one).
  TextFormat get(int vBegin, int vEnd) const;
  // Characters vBegin..vEnd replaced by vLength new ones in vFormat.
  void replace(int vBegin, int vEnd, int vLength, const TextFormat& vFormat);
  const std::vector<Run>& runs() const { return mRuns; }
  int length() const { return mRuns.empty() ? 0 : mRuns.back().end; }
  // Builds the runs from per-character formats, joining neighbours that are equal.
  void append(int vLength, const TextFormat& vFormat);

 private:
  void split(int vAt);
  void join();
  std::vector<Run> mRuns;
};
