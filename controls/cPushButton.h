// Push buttons: a button that can repeat its click while it is held.
#pragma once

#include <cstdint>
#include <string>

#include "cButton.h"

class cPushButton : public cButton {
 public:
  explicit cPushButton(const ElementPtr& vElement);

  // Milliseconds before the first repeat; 0 is no repeat.
  std::int32_t pRepeatDelay() const { return xRepeatDelay; }
  void pRepeatDelay(std::int32_t v) { xRepeatDelay = v; }
  std::int32_t pRepeatInterval() const { return xRepeatInterval; }
  void pRepeatInterval(std::int32_t v) { xRepeatInterval = v; }

  void fDtor() override;
  bool fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override;

 private:
  // Auto-repeat: clicks at the press, after the delay every interval, pauses while the pointer
  // is off the button and goes on at once when it comes back still pressed.
  void fRepeat(const std::string& vSignal);

  std::int32_t xRepeatDelay = 0;
  std::int32_t xRepeatInterval = 80;
};
