// Reading a command's text from its argument, a file or standard input.
#include "InputText.h"

#include <fstream>
#include <iostream>
#include <iterator>

// Sorts the arguments into a text, a usage error or a read error, so a caller tests text first and
// usage second.
InputText::Read InputText::read(const std::vector<std::string>& vArgs, std::size_t vAt) {
  const std::size_t left = vArgs.size() > vAt ? vArgs.size() - vAt : 0;
  // A lone "--file" is not taken as text: it falls through to the usage error below.
  if (left == 1 && vArgs[vAt] != "--file") return {vArgs[vAt], "", false};
  if (left != 2 || vArgs[vAt] != "--file")
    return {std::nullopt, "a TEXT, or --file PATH (- for standard input)", true};
  const std::string& path = vArgs[vAt + 1];
  if (path == "-") return {std::string(std::istreambuf_iterator<char>(std::cin), {}), "", false};
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An empty file passes this test and yields an empty text, not an error.
  if (!in.is_open() || in.bad()) return {std::nullopt, "cannot read " + path, false};
  return {std::move(text), "", false};
}
