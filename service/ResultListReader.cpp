// A small reader for the result lists the player sends; it gives up on anything unusual.
#include "ResultListReader.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Reads a result list in one pass over the text, without a JSON tree. ListCursor takes one token
// at a time, readPlainEntry builds an entry from them, and read gathers the entries. A step that
// cannot go on returns nothing, and that ends the whole read, so no partial list comes out. After
// a failed take or word the cursor has passed white space at most, so another token can be tried;
// after a failed plainText or number it may stand anywhere. The views it returns point into the
// caller's text.
class ListCursor {
 public:
  explicit ListCursor(std::string_view vText)
      : mAt(vText.data()), mEnd(vText.data() + vText.size()) {}

  bool atEnd() {
    skipSpace();
    return mAt == mEnd;
  }
  bool take(char c) {
    skipSpace();
    if (mAt == mEnd || *mAt != c) return false;
    ++mAt;
    return true;
  }
  // A text of printable ASCII without escapes.
  std::optional<std::string_view> plainText() {
    if (!take('"')) return std::nullopt;
    const char* start = mAt;
    for (; mAt != mEnd && *mAt != '"'; ++mAt) {
      auto c = static_cast<unsigned char>(*mAt);
      if (c < 0x20 || c > 0x7e || c == '\\') return std::nullopt;
    }
    if (mAt == mEnd) return std::nullopt;
    // The length is taken up to the closing quote, and the increment then steps past it. An empty
    // text gives an empty view, not nullopt.
    return std::string_view(start, static_cast<std::size_t>(mAt++ - start));
  }
  // A number as JSON writes it: -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
  std::optional<std::string_view> number() {
    skipSpace();
    const char* start = mAt;
    if (mAt != mEnd && *mAt == '-') ++mAt;
    if (mAt == mEnd || !isDigit(*mAt)) return std::nullopt;
    // A leading zero stands alone: of 012 only the 0 is taken, and the caller then fails on the 1
    // where it expects a comma or a brace.
    if (*mAt == '0')
      ++mAt;
    else
      skipDigits();
    if (mAt != mEnd && *mAt == '.') {
      ++mAt;
      if (mAt == mEnd || !isDigit(*mAt)) return std::nullopt;
      skipDigits();
    }
    if (mAt != mEnd && (*mAt == 'e' || *mAt == 'E')) {
      ++mAt;
      if (mAt != mEnd && (*mAt == '+' || *mAt == '-')) ++mAt;
      if (mAt == mEnd || !isDigit(*mAt)) return std::nullopt;
      skipDigits();
    }
    return std::string_view(start, static_cast<std::size_t>(mAt - start));
  }
  bool word(std::string_view vWord) {
    skipSpace();
    // The length is compared first, so that the view never reaches past mEnd.
    if (static_cast<std::size_t>(mEnd - mAt) < vWord.size() ||
        std::string_view(mAt, vWord.size()) != vWord)
      return false;
    mAt += vWord.size();
    return true;
  }

 private:
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }
  void skipDigits() {
    while (mAt != mEnd && isDigit(*mAt)) ++mAt;
  }
  void skipSpace() {
    while (mAt != mEnd && (*mAt == ' ' || *mAt == '\t' || *mAt == '\n' || *mAt == '\r')) ++mAt;
  }

  const char* mAt;
  const char* mEnd;
};

// Whether the JSON library writes this decimal back as it stands: few enough digits to come back
// from a double unchanged, no exponent, no trailing zero (except a lone ".0"), and a point the
// library writes without an exponent. The players' percents look like this ("33.3", "66.67").
bool isWrittenBackAsIs(std::string_view vNumber) {
  std::string_view digits = vNumber.substr(vNumber.starts_with('-') ? 1 : 0);
  std::size_t point = digits.find('.');
  if (point == std::string_view::npos || digits.find_first_of("eE") != std::string_view::npos)
    return false;
  std::string_view whole = digits.substr(0, point);
  std::string_view fraction = digits.substr(point + 1);
  // At most 6 and 8 digits make 14, within the 15 decimal digits a double gives back unchanged.
  if (whole.size() > 6 || fraction.empty() || fraction.size() > 8) return false;
  // 0.5 passes, while 0.05 and 0.0 take the slower way through a double in percentText.
  if (whole == "0") return fraction.front() != '0' && fraction.back() != '0';
  // 5.0 and 5.25 pass; 5.10 does not, as the library would write 5.1.
  return fraction == "0" || fraction.back() != '0';
}

// The percent as the JSON library writes the number back, which is how it is stored.
std::optional<std::string> percentText(std::string_view vNumber) {
  if (isWrittenBackAsIs(vNumber)) return std::string(vNumber);
  bool whole = vNumber.find_first_of(".eE") == std::string_view::npos;
  // Whole numbers within 64 bits come back as written (minus zero as zero).
  if (whole && vNumber.size() <= 18) return vNumber == "-0" ? "0" : std::string(vNumber);
  // Longer whole numbers are left to the full parser.
  if (whole) return std::nullopt;
  // strtod needs a terminated string, and the view is followed by the rest of the list, hence the
  // copy.
  double value = std::strtod(std::string(vNumber).c_str(), nullptr);
  // A number such as 1e999 overflows to infinity, which JSON cannot write.
  if (!std::isfinite(value)) return std::nullopt;
  // For example, 1.50 becomes 1.5 and 1e2 becomes 100.0.
  return nlohmann::json(value).dump();
}

std::optional<ResultEntry> readPlainEntry(ListCursor& vIn) {
  // One bit for each field, so that seen can tell both a repeated field and a missing one.
  constexpr unsigned kGuid = 1, kHasScore = 2, kPercent = 4, kTimestamp = 8, kStar = 16;
  if (!vIn.take('{')) return std::nullopt;
  ResultEntry e;
  unsigned seen = 0;
  do {
    auto key = vIn.plainText();
    if (!key || !vIn.take(':')) return std::nullopt;
    unsigned field = *key == "guid"        ? kGuid
                     : *key == "has_score" ? kHasScore
                     : *key == "percent"   ? kPercent
                     : *key == "timestamp" ? kTimestamp
                     : *key == "star"      ? kStar
                                           : 0;
    // An unknown key gives 0 and a repeated one finds its bit already set; either ends the fast
    // read.
    if (field == 0 || (seen & field) != 0) return std::nullopt;
    seen |= field;
    if (field == kGuid || field == kTimestamp) {
      auto text = vIn.plainText();
      if (!text) return std::nullopt;
      if (field == kGuid ? !ResultEntry::isGuid(*text) : !ResultEntry::isTimestamp(*text))
        return std::nullopt;
      (field == kGuid ? e.guid : e.timestamp) = *text;
    } else if (field == kHasScore && vIn.word("true")) {
      e.has_score = 1;
    } else if (field == kHasScore && vIn.word("false")) {
      e.has_score = 0;
    } else {
      // Reached for percent and star, and for has_score when neither word matched, which leaves
      // the cursor before the value.
      auto n = vIn.number();
      if (!n) return std::nullopt;
      if (field == kPercent) {
        auto text = percentText(*n);
        if (!text) return std::nullopt;
        e.percent = std::move(*text);
      } else if (n->size() != 1 || (*n)[0] > (field == kStar ? '3' : '1')) {
        return std::nullopt;
      } else {
        (field == kStar ? e.star : e.has_score) = (*n)[0] - '0';
      }
    }
  } while (vIn.take(','));
  // The fields may come in any order, but all five bits must be set, 31 in sum.
  if (!vIn.take('}') || seen != (kGuid | kHasScore | kPercent | kTimestamp | kStar))
    return std::nullopt;
  return e;
}

}  // namespace

std::optional<std::vector<ResultEntry>> ResultListReader::read(std::string_view vText) {
  ListCursor in(vText);
  if (!in.take('[')) return std::nullopt;
  std::vector<ResultEntry> out;
  // An empty list is a valid answer with no entries, unlike nullopt.
  if (!in.take(']')) {
    do {
      auto entry = readPlainEntry(in);
      // The size is tested before the entry is added, so 2000 entries pass and one more gives up.
      if (!entry || out.size() == ResultEntry::kMaxEntries) return std::nullopt;
      out.push_back(std::move(*entry));
    } while (in.take(','));
    if (!in.take(']')) return std::nullopt;
  }
  // Only white space may follow the closing bracket.
  if (!in.atEnd()) return std::nullopt;
  return out;
}
