// The on-screen keyboard: captions by key name, the case switch and the maths keys.
#include "cWgtKeyboard.h"

#include <map>

#include "cPushButton.h"
#include "cString.h"

namespace {
// Labels the keys of an on-screen keyboard from their names and shows or hides groups of them.
// Each key's name, less a common prefix, is looked up in a caption table or serves as its own
// caption. The constructor collects the children once; the case switch and the maths switch later
// walk that same list through keys(), so children added afterwards are not seen.
const std::map<std::string, std::string>& symbolCaptions() {
  static const std::map<std::string, std::string> captions{{"v1", "|"},
                                                           {"CA", "^"},
                                                           {"LL", "_"},
                                                           {"GA", "`"},
                                                           {"Plus", "+"},
                                                           {"Minus", "\u2013"},
                                                           {"Multiply", "\u00D7"},
                                                           {"Divide", "\u00F7"},
                                                           {"Equal", "="},
                                                           {"BiggerThan", ">"},
                                                           {"SmallThan", "<"},
                                                           {"LeftBracket", "("},
                                                           {"RightBracket", ")"},
                                                           {"At", "@"},
                                                           {"Decimal", "."},
                                                           {"Comma", ","},
                                                           {"Dash", "-"},
                                                           {"Underscore", "_"}};
  return captions;
}

// Only one-character names can match, which keeps "Caps" from being taken for a letter key.
bool isOneOf(const std::string& s, char vFirst, char vLast) {
  return s.size() == 1 && s[0] >= vFirst && s[0] <= vLast;
}
}  // namespace

cWgtKeyboard::cWgtKeyboard(const ElementPtr& vElement) : cMovieClip(vElement) {
  // Must come before the loop, because keys() reads this list.
  mKeyList = fGetChildList();
  for (const auto& [key, name] : keys()) {
    const std::string caption = fCaption(name);
    // A key whose name has no known caption keeps the text it already has.
    if (!caption.empty()) key->pText(caption);
    // Capitals start hidden and other keys visible, so the keyboard opens in lower case.
    key->pVisible(!isOneOf(name, 'A', 'Z'));
  }
}

// Names match exactly, case included. "Minus" gives an en dash while "Dash" gives a plain hyphen,
// and "a" gives "a". An empty result means there is no caption for the name.
std::string cWgtKeyboard::fCaption(const std::string& vKeyName) {
  const auto& symbols = symbolCaptions();
  if (auto it = symbols.find(vKeyName); it != symbols.end()) return it->second;
  if (fIsLetterKey(vKeyName) || isOneOf(vKeyName, '0', '9') || vKeyName == "Caps" ||
      vKeyName == "Enter")
    return vKeyName;
  return "";
}

bool cWgtKeyboard::fIsMathsKey(const std::string& vKeyName) {
  static const char* const kMaths[] = {"Plus",  "Minus",      "Multiply", "Divide",
                                       "Equal", "BiggerThan", "SmallThan"};
  for (const char* k : kMaths)
    if (vKeyName == k) return true;
  return false;
}

bool cWgtKeyboard::fIsLetterKey(const std::string& vKeyName) {
  return isOneOf(vKeyName, 'a', 'z') || isOneOf(vKeyName, 'A', 'Z');
}

// Children that are not push buttons, or whose names lack the prefix, are left out. The name
// returned is what follows the prefix, so the prefix followed by "Plus" comes back as "Plus".
std::vector<std::pair<cPushButton*, std::string>> cWgtKeyboard::keys() const {
  std::vector<std::pair<cPushButton*, std::string>> out;
  for (const auto& h : mKeyList) {
    auto* key = h.as<cPushButton>();
    if (key && cString::fIsPrefix(key->pName(), Key_Prefix))
      out.emplace_back(key, key->pName().substr(Key_Prefix.size()));
  }
  return out;
}

// Flips every letter key rather than setting a case, so it relies on the constructor having left
// just one case visible; a second call restores the first state. Digits, symbols and "Caps" are
// untouched.
void cWgtKeyboard::fCaseSwitch() {
  for (const auto& [key, name] : keys())
    if (fIsLetterKey(name)) key->pVisible(!key->pVisible());
}

// True shows the maths keys and lets them take the mouse; false hides them and turns the mouse
// off.
void cWgtKeyboard::fHideMathsSymbol(bool v) {
  for (const auto& [key, name] : keys()) {
    if (!fIsMathsKey(name)) continue;
    key->pVisible(v);
    key->pMouseEnabled(v);
  }
}

bool cWgtKeyboard::fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  // The start signal ends here and does not reach the base class's handling.
  if (vSignal == Signal_Start) return false;
  return cMovieClip::fOnSignal(vTarget, vSignal, vData);
}
