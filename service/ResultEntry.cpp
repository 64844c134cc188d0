// Checks of the result entries the player sends.
#include "ResultEntry.h"

#include <stdexcept>

namespace {

// Turns a parsed JSON list into entries, checking each field before it is stored, and writes an
// entry back as JSON text. listFromJson hands each element with its index to fromJson, which uses
// the checks here and throws std::invalid_argument at the first fault. appendJson checks nothing
// itself: its output is valid JSON only for fields that have passed these checks.
constexpr std::size_t kMaxGuidBytes = 128;

// has_score is a truth value: 1 or 0, or true or false from a client that writes Booleans.
int truthValue(const nlohmann::json& v) {
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  // The library holds 1.0 as a float, not an integer, so it is refused just as 2 is.
  if (v.is_number_integer() && (v.get<long long>() == 0 || v.get<long long>() == 1))
    return static_cast<int>(v.get<long long>());
  throw std::invalid_argument("has_score must be 1 or 0");
}

}  // namespace

bool ResultEntry::isTimestamp(std::string_view v) {
  static const char* const kShape = "dddd-dd-dd dd:dd:dd";
  // The length goes first, because the loop reads kShape at the same index as v.
  if (v.size() != 19) return false;
  for (std::size_t i = 0; i < v.size(); ++i) {
    bool digit = v[i] >= '0' && v[i] <= '9';
    if (kShape[i] == 'd' ? !digit : v[i] != kShape[i]) return false;
  }
  return true;
}

bool ResultEntry::isGuid(std::string_view v) {
  if (v.empty() || v.size() > kMaxGuidBytes) return false;
  for (unsigned char c : v)
    if (c < 0x21 || c > 0x7e) return false;
  return true;
}

ResultEntry ResultEntry::fromJson(const nlohmann::json& vEntry, std::size_t vIndex) {
  std::string where = "result entry " + std::to_string(vIndex) + ": ";
  if (!vEntry.is_object()) throw std::invalid_argument(where + "not an object");
  ResultEntry e;
  try {
    auto guid = vEntry.find("guid");
    if (guid == vEntry.end() || !guid->is_string() || !isGuid(guid->get<std::string>()))
      throw std::invalid_argument("guid must be a text of 1 to 128 visible characters");
    e.guid = guid->get<std::string>();
    auto hasScore = vEntry.find("has_score");
    if (hasScore == vEntry.end()) throw std::invalid_argument("has_score is missing");
    e.has_score = truthValue(*hasScore);
    auto percent = vEntry.find("percent");
    if (percent == vEntry.end() || !percent->is_number())
      throw std::invalid_argument("percent must be a number");
    // The library writes the number anew, so 1.50 is kept as 1.5. percentText in the list reader
    // has to give the same text.
    e.percent = percent->dump();
    auto stamp = vEntry.find("timestamp");
    if (stamp == vEntry.end() || !stamp->is_string() || !isTimestamp(stamp->get<std::string>()))
      throw std::invalid_argument("timestamp must read YYYY-MM-DD HH:MM:SS");
    e.timestamp = stamp->get<std::string>();
    auto star = vEntry.find("star");
    if (star == vEntry.end() || !star->is_number_integer() || star->get<long long>() < 0 ||
        star->get<long long>() > 3)
      throw std::invalid_argument("star must be an integer from 0 to 3");
    e.star = static_cast<int>(star->get<long long>());
  } catch (const std::invalid_argument& error) {
    // Puts the index, counted from 0, before the field's message, as in "result entry 4: has_score
    // is missing".
    throw std::invalid_argument(where + error.what());
  }
  return e;
}

std::vector<ResultEntry> ResultEntry::listFromJson(const nlohmann::json& vList) {
  // The number 0 that the message allows throws here too, so a caller that accepts it must handle
  // it beforehand.
  if (!vList.is_array()) throw std::invalid_argument("result must be a list or the number 0");
  // Checked before the reserve, so that the list's length cannot ask for more room than
  // kMaxEntries entries.
  if (vList.size() > kMaxEntries)
    throw std::invalid_argument("result holds more than " + std::to_string(kMaxEntries) +
                                " entries");
  std::vector<ResultEntry> out;
  out.reserve(vList.size());
  for (std::size_t i = 0; i < vList.size(); ++i) out.push_back(fromJson(vList[i], i));
  return out;
}

void ResultEntry::appendJson(std::string& vOut) const {
  vOut += R"({"guid":")";
  // A guid is visible ASCII; of that, only the quote and the backslash need an escape.
  for (char c : guid) {
    if (c == '"' || c == '\\') vOut += '\\';
    vOut += c;
  }
  vOut += R"(","has_score":)";
  vOut += has_score ? '1' : '0';
  vOut += R"(,"percent":)";
  // Goes in without quotes, since percent already holds the text of a JSON number.
  vOut += percent;
  vOut += R"(,"timestamp":")";
  vOut += timestamp;
  vOut += R"(","star":)";
  vOut += std::to_string(star);
  vOut += '}';
}
