// Find-and-match: one module mixes the find game's "Check" parts, answered by a click on an
// option, with the match game's "Drag" parts, answered by a drop on a target.
#pragma once

#include <string>

#include "cOvan_Main.h"

class cHintFindMatch : public cOvan_Main {
 public:
  static inline const std::string ClassName = "cHintFindMatch";

  explicit cHintFindMatch(const ElementPtr& vElement);
  static cObject* fCreate(const ElementPtr& vElement) { return cOvan_Main::fCreate(vElement); }

  using cOvan_Main::pState;
  void pState(const std::string& v) override;

 protected:
  void fDone() override;

 private:
  bool fQuestionPart() const;
};
