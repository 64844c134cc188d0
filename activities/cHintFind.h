// The find game: the child hears or watches a question and picks the matching picture or word
// among a part's options. Question types "Check", "Check2", "Check3" and "CheckWithCombo".
#pragma once

#include <string>

#include "cOvan_Main.h"

class cHintFind : public cOvan_Main {
 public:
  static inline const std::string ClassName = "cHintFind";

  explicit cHintFind(const ElementPtr& vElement);
  static cObject* fCreate(const ElementPtr& vElement) { return cOvan_Main::fCreate(vElement); }

  using cOvan_Main::pState;
  void pState(const std::string& v) override;
  bool fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override;

 private:
  // "pbAudio_<x>": the option's word is heard. A question cut short by it is heard again
  // after the usual wait.
  void fPlayAudio(const std::string& vOption);
};
