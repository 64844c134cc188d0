// The catch game: a prompt names a picture, then every option moves across the screen as a
// button and the child catches the right one. Part types "Catch", "Catch2" and "CatchFree".
#pragma once

#include <string>

#include "CatchPlayer.h"
#include "cOvan_Main.h"

class cHintCatch : public cOvan_Main {
 public:
  static inline const std::string ClassName = "cHintCatch";

  explicit cHintCatch(const ElementPtr& vElement);
  static cObject* fCreate(const ElementPtr& vElement) { return cOvan_Main::fCreate(vElement); }

  using cOvan_Main::pState;
  void pState(const std::string& v) override;

  const CatchPlayer& pCatch() const { return *xCatch; }

 private:
  CatchPlayer* xCatch;
};
