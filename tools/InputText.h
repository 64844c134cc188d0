// What a command reads as its text: the argument itself, or with "--file PATH" the bytes of a
// file, PATH "-" being standard input, as the usual digest tools read.
#pragma once

#include <optional>
#include <string>
#include <vector>

class InputText {
 public:
  struct Read {
    std::optional<std::string> text;
    std::string error;   // why there is no text
    bool usage = false;  // the arguments name no text (else the file could not be read)
  };
  // The text named by vArgs from vAt on: TEXT, or "--file" PATH.
  static Read read(const std::vector<std::string>& vArgs, std::size_t vAt);
};
