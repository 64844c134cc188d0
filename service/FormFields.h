// The form fields of one request, from an application/x-www-form-urlencoded or a
// multipart/form-data body. A field given twice is ambiguous and reads as an error.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

class FormFields {
 public:
  // The player sends fewer than a dozen fields. A bound keeps a body of tiny fields from taking
  // a hundred times its size in memory.
  static constexpr std::size_t kMaxFields = 64;

  // Throws std::invalid_argument when the text is not well-formed.
  static FormFields parseUrlEncoded(std::string_view vBody);

  // Decimal digits without sign or leading zero, within vMax; nothing otherwise.
  static std::optional<std::int64_t> wholeNumber(std::string_view v, std::int64_t vMax);

  // Throws std::invalid_argument past kMaxFields.
  void add(std::string vName, std::string vValue);
  // The field's value; nothing when it is absent. Throws std::invalid_argument when it is there
  // more than once.
  std::optional<std::string> get(const std::string& vName) const;

 private:
  std::multimap<std::string, std::string> mFields;
};
