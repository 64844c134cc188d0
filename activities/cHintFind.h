// The find game: the child hears or watches a question and picks the matching picture or word
// among a part's options. Question types "Check", "Check2", "Check3" and "CheckWithCombo", the
// parts with sub-scenes ("LearnWithSub", "CheckWithSub", "CheckWithSub2"), in two turns
// ("CheckWithSub3"), on a progress path ("CheckWithProgress") and by listening
// ("CheckWithListen").
#pragma once

#include <string>
#include <vector>

#include "cOvan_Main.h"

class cHintFind : public cOvan_Main {
 public:
  static inline const std::string ClassName = "cHintFind";
  // A part with sub-scenes shows the scene of mPartSub.
  static inline const std::string State_GoPartSub = "GoPartSub";
  // The frame label of a part's main scene.
  static inline const std::string Label_Main = "Main";

  explicit cHintFind(const ElementPtr& vElement);
  static cObject* fCreate(const ElementPtr& vElement) { return cOvan_Main::fCreate(vElement); }

  using cOvan_Main::pState;
  void pState(const std::string& v) override;
  bool fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override;

 protected:
  // The label of the scene the part shows: "Main" or a sub-scene's.
  std::string mPartSub;
  // The labels of the part still to be scanned for questions.
  std::vector<std::string> mPartLabels;

 private:
  // "pbAudio_<x>": the option's word is heard. A question cut short by it is heard again
  // after the usual wait.
  void fPlayAudio(const std::string& vOption);
};
