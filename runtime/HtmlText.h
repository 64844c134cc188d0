// The HTML of text elements: <font face size color>, <b>, <i>, <u>, <br>, <p align> and the
// common entities, read into plain text with formats per run, and written back.
#pragma once

#include <string>

#include "TextRuns.h"

class HtmlText {
 public:
  struct Parsed {
    std::string text;  // line breaks as "\n"
    TextRuns runs;     // in characters of text
  };
  // Unknown tags are skipped and their text kept; vBase is the format outside every tag.
  static Parsed parse(const std::string& vHtml, const TextFormat& vBase);
  // One <p> per line, a <font> per run, <b>, <i>, <u> inside it.
  static std::string write(const std::string& vText, const TextRuns& vRuns);
  static std::string escape(const std::string& vText);
};
