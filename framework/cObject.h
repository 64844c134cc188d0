// Every object that can receive a signal. Its destruction tells the runtime, which drops every
// timer, player, sound, transition and queued signal still aimed at it.
#pragma once

#include <string>

#include "Value.h"
#include "cBase.h"

class cObject : public cBase {
 public:
  cObject() = default;
  cObject(const cObject&) = delete;
  cObject& operator=(const cObject&) = delete;
  virtual ~cObject();

  // Releases what the object holds; every override releases its own things first and calls its
  // base class's fDtor last.
  virtual void fDtor() {}

  // Returning true hands the signal on to the next receiver: the wrapper of the parent element.
  virtual bool fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData);

  // Sets a numeric property by its name ("pScaleX") for the runtime's transitions; false when the
  // object has no such property.
  virtual bool fSetNumber(const std::string& vProperty, double vValue);
};
