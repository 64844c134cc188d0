// The on-screen keyboard of the account forms: one push button per key ("pbKey_q"). Writes the
// keys' captions, shows the lower-case or the upper-case letters, and shows or hides the maths
// keys. Its keys type nothing: their clicks travel on to the menu, which types into the field.
#pragma once

#include <string>
#include <vector>

#include "Handle.h"
#include "cMovieClip.h"

class cPushButton;

class cWgtKeyboard : public cMovieClip {
 public:
  static inline const std::string Key_Prefix = "pbKey_";

  explicit cWgtKeyboard(const ElementPtr& vElement);

  // Flips the 52 letter keys: lower case shown becomes upper case shown, and back.
  void fCaseSwitch();
  // True shows the seven maths keys and lets them take the pointer; false hides them.
  void fHideMathsSymbol(bool v);

  // The caption a key's name gives it ("Minus" the en dash, "q" itself); empty for keys whose
  // caption the artwork keeps.
  static std::string fCaption(const std::string& vKeyName);
  // "Plus", "Minus", "Multiply", "Divide", "Equal", "BiggerThan", "SmallThan".
  static bool fIsMathsKey(const std::string& vKeyName);
  static bool fIsLetterKey(const std::string& vKeyName);

  bool fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override;

 protected:
  std::vector<Handle> mKeyList;

 private:
  // The keys among mKeyList with their key names.
  std::vector<std::pair<cPushButton*, std::string>> keys() const;
};
