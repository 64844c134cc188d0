// Reads and checks the course description: every fault names the file and the JSON place.
#include "CourseDescription.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "Error.h"
#include "Json.h"
#include "PartBuilders.h"

namespace {

// Turns the description's text into a checked course and lists its activities. The loader hands
// the text to the parser, which walks it through this reader; each helper takes the JSON place
// along with the value and throws at the first fault, so no half-read course gets out. Kinds are
// read before levels, because units name their kinds and keep them as indexes. The activity lists
// are worked out on request and point back into the course.
struct Reader {
  std::string file;

  [[noreturn]] void fail(const std::string& vAt, const std::string& vWhat) const {
    throw Error("course description " + file + " at \"" + vAt + "\": " + vWhat);
  }
  // The object and key tests come before the lookup, so a missing member is reported at its own
  // place. The result refers into vObject, which must outlive it.
  const Json& member(const Json& vObject, const std::string& vKey, const std::string& vAt) const {
    if (!vObject.isObject()) fail(vAt, "expected an object");
    if (!vObject.contains(vKey)) fail(vAt + "/" + vKey, "missing");
    return vObject[vKey];
  }
  // Checks a lower bound only; where a count must be exact or has an upper limit, the caller tests
  // the size as well.
  const Json::Array& list(const Json& vValue, const std::string& vAt, std::size_t vMin) const {
    if (!vValue.isArray()) fail(vAt, "expected a list");
    if (vValue.size() < vMin) fail(vAt, "expected at least " + std::to_string(vMin) + " entries");
    return vValue.asArray();
  }
  std::string text(const Json& vValue, const std::string& vAt) const {
    if (!vValue.isString() || vValue.asString().empty()) fail(vAt, "expected a text");
    return vValue.asString();
  }
  // Both ends of the range are allowed, and a fraction is refused because it differs from its cut
  // value: 80.5 against 80. The type test stands first, so the -1e300 given as the fallback never
  // reaches the cast.
  int whole(const Json& vValue, const std::string& vAt, int vLo, int vHi) const {
    double d = vValue.asNumber(-1e300);
    if (!vValue.isNumber() || d != static_cast<int>(d) || d < vLo || d > vHi)
      fail(vAt,
           "expected a whole number from " + std::to_string(vLo) + " to " + std::to_string(vHi));
    return static_cast<int>(d);
  }
  unsigned color(const Json& vValue, const std::string& vAt) const {
    std::string s = text(vValue, vAt);
    unsigned c = 0;
    if (s.size() != 7 || s[0] != '#' || std::sscanf(s.c_str() + 1, "%6x", &c) != 1)
      fail(vAt, "expected a colour #rrggbb");
    return c;
  }
};

}  // namespace

// Binary mode keeps the bytes as they are on disk, and the path serves as the name that faults are
// reported under.
CourseDescription CourseDescription::load(const std::string& vPath) {
  std::ifstream in(vPath, std::ios::binary);
  if (!in) throw Error("course description " + vPath + ": cannot read it");
  std::ostringstream text;
  text << in.rdbuf();
  return parse(text.str(), vPath);
}

CourseDescription CourseDescription::parse(const std::string& vText, const std::string& vName) {
  Reader r{vName};
  Json doc;
  try {
    doc = Json::parse(vText);
  } catch (const Error& e) {
    // The JSON parser gets only the text, so the file's name is put in front of its message here.
    throw Error("course description " + vName + ": " + e.what());
  }
  CourseDescription d;
  d.title = r.text(r.member(doc, "title", ""), "/title");
  // Without a voice the defaults of CourseVoice stand; a voice that is given must bring all three
  // members.
  if (doc.contains("voice")) {
    const Json& v = doc["voice"];
    d.voice.name = r.text(r.member(v, "name", "/voice"), "/voice/name");
    d.voice.speed = r.whole(r.member(v, "speed", "/voice"), "/voice/speed", 80, 400);
    d.voice.pitch = r.whole(r.member(v, "pitch", "/voice"), "/voice/pitch", 0, 99);
  }

  const auto& kinds = r.list(r.member(doc, "kinds", ""), "/kinds", 1);
  // Maps a kind's name to its index in d.kinds. The two agree because each pass of the loop
  // appends exactly one kind, and an index stays good while that vector grows.
  std::map<std::string, std::size_t> kindByName;
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    std::string at = "/kinds/" + std::to_string(k);
    CourseActivityKind kind;
    kind.name = r.text(r.member(kinds[k], "name", at), at + "/name");
    if (!kindByName.emplace(kind.name, k).second)
      r.fail(at + "/name", "two kinds are named \"" + kind.name + "\"");
    kind.title = r.text(r.member(kinds[k], "title", at), at + "/title");
    kind.icon = r.text(r.member(kinds[k], "icon", at), at + "/icon");
    kind.className = r.text(r.member(kinds[k], "class", at), at + "/class");
    if (!PartBuilders::classes().count(kind.className))
      r.fail(at + "/class", "no activity class \"" + kind.className + "\" the course can build");
    const auto& parts = r.list(r.member(kinds[k], "parts", at), at + "/parts", 1);
    for (std::size_t p = 0; p < parts.size(); ++p) {
      std::string pa = at + "/parts/" + std::to_string(p);
      std::string type = r.text(parts[p], pa);
      if (!PartBuilders::plays(kind.className, type))
        r.fail(pa, kind.className + " plays no part type \"" + type + "\"");
      // Only the last part is held to this, so a part that waits may stand anywhere before it. The
      // class is already known to be valid when its parts are checked.
      if (p + 1 == parts.size() && !PartBuilders::endsByItself(type))
        r.fail(pa, "a " + type + " part waits for the child to go on: a part must follow it");
      kind.parts.push_back(type);
    }
    // Four lists deep: levels, at least two groups in each, the words of a group, and for each
    // word its text and picture. Faults inside a level all name the level's place, not the group
    // or word.
    if (kinds[k].contains("rhymes")) {
      const auto& levels = r.list(kinds[k]["rhymes"], at + "/rhymes", 1);
      for (std::size_t l = 0; l < levels.size(); ++l) {
        const std::string la = at + "/rhymes/" + std::to_string(l);
        auto& level = kind.rhymes.emplace_back();
        for (const auto& group : r.list(levels[l], la, 2)) {
          auto& words = level.emplace_back();
          for (const auto& pair : r.list(group, la, 1)) {
            const auto& w = r.list(pair, la, 2);
            words.push_back({r.text(w[0], la), keyOf(r.text(w[0], la)), r.text(w[1], la)});
          }
        }
      }
    }
    if (kinds[k].contains("lines"))
      for (const auto& line : r.list(kinds[k]["lines"], at + "/lines", 1))
        kind.lines.push_back(r.text(line, at + "/lines"));
    kind.number = static_cast<int>(k) + 1;
    d.kinds.push_back(kind);
  }

  const auto& levels = r.list(r.member(doc, "levels", ""), "/levels", Levels);
  // Too few levels already failed in the line above; this catches too many. The units of a level
  // are checked in the same two steps.
  if (levels.size() != Levels) r.fail("/levels", "expected exactly 10 levels");
  // Counts on across the levels and is not reset: with four units a level, the first unit of level
  // 3 is number 9.
  int unitNumber = 0;
  for (std::size_t l = 0; l < levels.size(); ++l) {
    std::string at = "/levels/" + std::to_string(l);
    CourseLevel level;
    level.number = static_cast<int>(l) + 1;
    level.theme = r.text(r.member(levels[l], "theme", at), at + "/theme");
    level.color = r.color(r.member(levels[l], "color", at), at + "/color");
    const auto& units = r.list(r.member(levels[l], "units", at), at + "/units", UnitsPerLevel);
    if (units.size() != UnitsPerLevel) r.fail(at + "/units", "expected exactly 4 units");
    for (std::size_t u = 0; u < units.size(); ++u) {
      std::string ua = at + "/units/" + std::to_string(u);
      CourseUnit unit;
      unit.level = level.number;
      unit.number = ++unitNumber;
      unit.theme = r.text(r.member(units[u], "theme", ua), ua + "/theme");
      // Four words at least: the combo questions need two right and two wrong options.
      const auto& words = r.list(r.member(units[u], "words", ua), ua + "/words", 4);
      // Made anew for each unit, so a word may come back in another unit but not twice in one.
      std::set<std::string> keys;
      for (std::size_t w = 0; w < words.size(); ++w) {
        std::string wa = ua + "/words/" + std::to_string(w);
        const auto& pair = r.list(words[w], wa, 2);
        CourseWord word{r.text(pair[0], wa + "/0"), "", r.text(pair[1], wa + "/1")};
        word.key = keyOf(word.text);
        if (word.key.empty()) r.fail(wa + "/0", "a word needs a letter or a digit");
        // Compares keys, not texts: "ice cream" and "Icecream" both give "icecream" and would
        // share their element and sound names.
        if (!keys.insert(word.key).second)
          r.fail(wa + "/0", "two words of the unit read \"" + word.key + "\"");
        unit.words.push_back(word);
      }
      if (unit.words.size() > 26) r.fail(ua + "/words", "at most 26 words a unit");
      const auto& names = r.list(r.member(units[u], "kinds", ua), ua + "/kinds", 1);
      if (names.size() > KindsPerUnit)
        r.fail(ua + "/kinds", "at most 4 kinds a unit: its pop-up holds four");
      for (std::size_t k = 0; k < names.size(); ++k) {
        std::string ka = ua + "/kinds/" + std::to_string(k);
        std::string name = r.text(names[k], ka);
        auto kind = kindByName.find(name);
        if (kind == kindByName.end()) r.fail(ka, "no kind named \"" + name + "\" in \"/kinds\"");
        // Repeats are found by index in the few kinds taken so far. The order of the list is kept,
        // since it later gives each activity its number.
        if (std::find(unit.kinds.begin(), unit.kinds.end(), kind->second) != unit.kinds.end())
          r.fail(ka, "the unit lists the kind \"" + name + "\" twice");
        unit.kinds.push_back(kind->second);
      }
      level.units.push_back(unit);
    }
    d.levels.push_back(level);
  }

  const auto& countries = r.list(r.member(doc, "countries", ""), "/countries", 1);
  // Country numbers must be unique over the whole list; names may repeat.
  std::set<int> ids;
  for (std::size_t c = 0; c < countries.size(); ++c) {
    std::string at = "/countries/" + std::to_string(c);
    const auto& pair = r.list(countries[c], at, 2);
    CourseCountry country{r.whole(pair[0], at + "/0", 1, 1 << 30), r.text(pair[1], at + "/1")};
    if (!ids.insert(country.id).second)
      r.fail(at + "/0", "country " + std::to_string(country.id) + " stands twice");
    d.countries.push_back(country);
  }
  return d;
}

// Numbers are padded to two digits. Levels up to 10, units up to 40 and activities up to 4 make
// twelve characters, well within the buffer.
std::string CourseDescription::activityId(int vLevel, int vUnit, int vActivity) {
  char id[32];
  std::snprintf(id, sizeof id, "LVL%02d_U%02dA%02d", vLevel, vUnit, vActivity);
  return id;
}

// Drops every other byte, including spaces, underscores and anything outside ASCII: "Ice-Cream 2"
// gives "icecream2". A capital is added once, by the first test, as c itself is not changed. The
// result can be empty, which the parser refuses for a unit's word.
std::string CourseDescription::keyOf(const std::string& vText) {
  std::string key;
  for (unsigned char c : vText) {
    if (c >= 'A' && c <= 'Z') key += static_cast<char>(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) key += static_cast<char>(c);
  }
  return key;
}

// The pointers lead into levels, so they hold only while this description lives and its levels are
// not changed.
std::vector<const CourseUnit*> CourseDescription::units() const {
  std::vector<const CourseUnit*> all;
  for (const auto& l : levels)
    for (const auto& u : l.units) all.push_back(&u);
  return all;
}

// vUnit must come from this description, because its kind indexes are looked up in this object's
// kinds. Unit 9 of level 3 with the kinds 2 and 0 gives LVL03_U09A01 with kinds[2] and
// LVL03_U09A02 with kinds[0]. Each entry points at the unit and the kind, so both must outlive the
// list.
std::vector<CourseActivity> CourseDescription::activitiesOf(const CourseUnit& vUnit) const {
  std::vector<CourseActivity> list;
  for (std::size_t k = 0; k < vUnit.kinds.size(); ++k) {
    int index = static_cast<int>(k) + 1;
    list.push_back(
        {activityId(vUnit.level, vUnit.number, index), &vUnit, &kinds[vUnit.kinds[k]], index});
  }
  return list;
}

// Follows the course's order: by level, then unit, then place in the unit. The entries carry the
// same pointers into this description.
std::vector<CourseActivity> CourseDescription::activities() const {
  std::vector<CourseActivity> all;
  for (const CourseUnit* u : units())
    for (auto& a : activitiesOf(*u)) all.push_back(a);
  return all;
}
