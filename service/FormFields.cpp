// Percent-decoding of form bodies, and the whole numbers their fields carry.
#include "FormFields.h"

#include <array>
#include <stdexcept>
#include <string>

namespace {

// Each byte's value as a hex digit, or -1.
constexpr std::array<signed char, 256> kHexValue = [] {
  std::array<signed char, 256> table{};
  // Zero is a digit's value, so the table has to start at -1 before the digits are filled in.
  for (auto& v : table) v = -1;
  for (int c = '0'; c <= '9'; ++c) table[c] = static_cast<signed char>(c - '0');
  for (int c = 'a'; c <= 'f'; ++c) table[c] = static_cast<signed char>(c - 'a' + 10);
  for (int c = 'A'; c <= 'F'; ++c) table[c] = static_cast<signed char>(c - 'A' + 10);
  return table;
}();

int formHexValue(char c) {
  return kHexValue[static_cast<unsigned char>(c)];
}

// The result list makes most of a body, so the decoding runs through pointers and a table.
std::string decode(std::string_view v) {
  // Decoding never lengthens the text, so the input's size is room enough: "a%20b" takes 5 bytes
  // here and is cut to 3 at the end.
  std::string out(v.size(), '\0');
  char* to = out.data();
  const char* from = v.data();
  const char* end = from + v.size();
  while (from < end) {
    char c = *from++;
    if (c == '+') {
      c = ' ';
    } else if (c == '%') {
      // An escape cut short by the end of the text counts as broken, as "%4" does. "%2F" gives 2 *
      // 16 + 15 = 47, a slash.
      int hi = end - from >= 2 ? formHexValue(from[0]) : -1;
      int lo = end - from >= 2 ? formHexValue(from[1]) : -1;
      if (hi < 0 || lo < 0) throw std::invalid_argument("a form field has a broken % escape");
      c = static_cast<char>(hi * 16 + lo);
      from += 2;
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
  // The comparison admits start == size, where a trailing & leaves an empty piece to skip; end + 1
  // then passes the size and ends the loop.
  while (start <= vBody.size()) {
    std::size_t end = vBody.find('&', start);
    if (end == std::string_view::npos) end = vBody.size();
    std::string_view pair = vBody.substr(start, end - start);
    if (!pair.empty()) {
      // The pair is split before it is decoded, so an encoded & or = stays part of its field. The
      // first = divides: "a=b=c" gives a the value "b=c", and a bare "a" gets an empty value.
      std::size_t eq = pair.find('=');
      std::string name = decode(pair.substr(0, eq));
      std::string value = eq == std::string_view::npos ? "" : decode(pair.substr(eq + 1));
      fields.add(std::move(name), std::move(value));
    }
    start = end + 1;
  }
  return fields;
}

std::optional<std::int64_t> FormFields::wholeNumber(std::string_view v, std::int64_t vMax) {
  // "0" passes, while "" and "07" give nothing, so a number has one accepted spelling.
  if (v.empty() || (v.size() > 1 && v[0] == '0')) return std::nullopt;
  std::int64_t n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return std::nullopt;
    int digit = c - '0';
    // Checked before it is added, so that no length of digits can overflow.
    if (n > (vMax - digit) / 10) return std::nullopt;
    n = n * 10 + digit;
  }
  return n;
}

void FormFields::add(std::string vName, std::string vValue) {
  if (mFields.size() == kMaxFields)
    throw std::invalid_argument("the request has more than " + std::to_string(kMaxFields) +
                                " fields");
  mFields.emplace(std::move(vName), std::move(vValue));
}

std::optional<std::string> FormFields::get(const std::string& vName) const {
  // Repeats are stored by add and noticed here, so a doubled field that nobody asks for raises no
  // error.
  auto range = mFields.equal_range(vName);
  if (range.first == range.second) return std::nullopt;
  if (std::next(range.first) != range.second)
    throw std::invalid_argument("the field \"" + vName + "\" is given more than once");
  return range.first->second;
}
