// Telling the time: the child enters a clock time digit by digit on a number pad; a learning
// page speaks the time entered ("Learn"), a question page asks for one ("Check").
#pragma once

#include <string>

#include "cOvan_Main.h"

class ClockPlayer;

class cHintFind_Time : public cOvan_Main {
 public:
  static inline const std::string ClassName = "cHintFind_Time";
  static inline const std::string State_PlayTime = "PlayTime";

  explicit cHintFind_Time(const ElementPtr& vElement);
  static cObject* fCreate(const ElementPtr& vElement) { return cOvan_Main::fCreate(vElement); }

  using cOvan_Main::pState;
  void pState(const std::string& v) override;

  // The clock digit being entered, 0 to 3.
  int pStep() const;

 private:
  ClockPlayer* xClock = nullptr;
};
