// The memory game: cards face down, turned two at a time, pairs of a picture and its word found
// against a three-minute clock. Part type "Memory", state "TimesUp".
#pragma once

#include <string>

#include "MemoryPlayer.h"
#include "cOvan_Main.h"

class cMemory : public cOvan_Main {
 public:
  static inline const std::string ClassName = "cMemory";
  static inline const std::string& State_TimesUp = MemoryPlayer::State_TimesUp;

  explicit cMemory(const ElementPtr& vElement);
  static cObject* fCreate(const ElementPtr& vElement) { return cOvan_Main::fCreate(vElement); }

  using cOvan_Main::pState;
  void pState(const std::string& v) override;

  const MemoryPlayer& pMemory() const { return *xMemory; }

 private:
  MemoryPlayer* xMemory;
};
