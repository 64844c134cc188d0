// libFuzzer target: the service's reading of a request body, as far as it goes before the store:
// the form fields, the envelope's numbers, and a result list, read both by the small reader and
// by the JSON parser, which must agree whenever the small reader takes a list.
#include "CourseActivities.h"
#include "FormFields.h"
#include "ResultEntry.h"
#include "ResultListReader.h"

#include <charconv>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

// The number the digits stand for, by the standard library's reading, for comparison.
void checkNumber(const std::string& vText, std::int64_t vMax) {
  auto n = FormFields::wholeNumber(vText, vMax);
  std::int64_t expected = 0;
  auto [end, error] = std::from_chars(vText.data(), vText.data() + vText.size(), expected);
  bool plain = !vText.empty() && vText[0] != '-' && vText[0] != '+' &&
               (vText.size() == 1 || vText[0] != '0') && end == vText.data() + vText.size() &&
               error == std::errc() && expected <= vMax;
  if (plain != n.has_value() || (n && *n != expected)) __builtin_trap();
}

bool same(const ResultEntry& a, const ResultEntry& b) {
  return a.guid == b.guid && a.has_score == b.has_score && a.percent == b.percent &&
         a.timestamp == b.timestamp && a.star == b.star;
}

void checkResultList(const std::string& vText) {
  auto quick = ResultListReader::read(vText);
  for (const auto& e : quick.value_or(std::vector<ResultEntry>{})) {
    (void)CourseActivities::builtIn().has(e.guid);
    std::string out;
    e.appendJson(out);
  }
  nlohmann::json parsed = nlohmann::json::parse(vText, nullptr, false);
  std::vector<ResultEntry> full;
  bool fullTakes = true;
  try {
    full = ResultEntry::listFromJson(parsed);
  } catch (const std::invalid_argument&) {
    fullTakes = false;
  }
  if (!quick) return;
  if (!fullTakes || full.size() != quick->size()) __builtin_trap();
  for (std::size_t i = 0; i < full.size(); ++i)
    if (!same(full[i], (*quick)[i])) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* vData, std::size_t vSize) {
  std::string_view body(reinterpret_cast<const char*>(vData), vSize);
  FormFields fields;
  try {
    fields = FormFields::parseUrlEncoded(body);
  } catch (const std::invalid_argument&) {
    return 0;
  }
  try {
    for (const char* name : {"xNow", "parent_id", "child_id", "country_id"})
      if (auto v = fields.get(name)) checkNumber(*v, name[0] == 'x' ? UINT32_MAX : INT32_MAX);
    if (auto result = fields.get("result")) checkResultList(*result);
  } catch (const std::invalid_argument&) {
    // A field given twice.
  }
  return 0;
}
