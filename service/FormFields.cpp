// Percent-decoding of form bodies.
#include "FormFields.h"

#include <stdexcept>

namespace {

int formHexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string decode(std::string_view v) {
  std::string out(v.size(), '\0');
  char* to = out.data();
  for (std::size_t i = 0; i < v.size(); ++i) {
    char c = v[i];
    if (c == '+') {
      c = ' ';
    } else if (c == '%') {
      int hi = i + 2 < v.size() ? formHexValue(v[i + 1]) : -1;
      int lo = i + 2 < v.size() ? formHexValue(v[i + 2]) : -1;
      if (hi < 0 || lo < 0) throw std::invalid_argument("a form field has a broken % escape");
      c = static_cast<char>(hi * 16 + lo);
      i += 2;
    }
    *to++ = c;
  }
  out.resize(static_cast<std::size_t>(to - out.data()));
  return out;
}

}  // namespace

FormFields FormFields::parseUrlEncoded(std::string_view vBody) {
  FormFields fields;
  std::size_t start = 0;
  while (start <= vBody.size()) {
    std::size_t end = vBody.find('&', start);
    if (end == std::string_view::npos) end = vBody.size();
    std::string_view pair = vBody.substr(start, end - start);
    if (!pair.empty()) {
      std::size_t eq = pair.find('=');
      std::string name = decode(pair.substr(0, eq));
      std::string value = eq == std::string_view::npos ? "" : decode(pair.substr(eq + 1));
      fields.add(std::move(name), std::move(value));
    }
    start = end + 1;
  }
  return fields;
}

void FormFields::add(std::string vName, std::string vValue) {
  mFields.emplace(std::move(vName), std::move(vValue));
}

std::optional<std::string> FormFields::get(const std::string& vName) const {
  auto range = mFields.equal_range(vName);
  if (range.first == range.second) return std::nullopt;
  if (std::next(range.first) != range.second)
    throw std::invalid_argument("the field \"" + vName + "\" is given more than once");
  return range.first->second;
}
