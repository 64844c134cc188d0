// Reads the usual shape of a ResultSync list straight into entries, without building a JSON
// tree: a list of objects holding the five fields once each, with plain texts and numbers.
#pragma once

#include "ResultEntry.h"

#include <optional>
#include <string_view>
#include <vector>

class ResultListReader {
 public:
  // The entries, when vText is such a list and every entry passes the checks. Nothing for any
  // other text (escapes, other fields, a failing entry, not a list): the full JSON parser then
  // reads it and names what is wrong, so that both ways answer alike.
  static std::optional<std::vector<ResultEntry>> read(std::string_view vText);
};
