// What the activities' test scenes ask of the running activity: time passing on the virtual
// clock until it reaches a state, and whether an element and all its ancestors show.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Runtime.h"
#include "Stateful.h"
#include "TestDriver.h"

class SceneProbe {
 public:
  // Lets time pass a millisecond at a time until the top module is in vState.
  static ::testing::AssertionResult reach(TestDriver& vDriver, const std::string& vState,
                                          double vMaxMs) {
    auto state = [&]() -> std::string {
      auto* running = dynamic_cast<const Stateful*>(vDriver.runtime().topModule());
      return running ? running->fStateName() : "";
    };
    for (double t = 0; t <= vMaxMs; ++t) {
      if (state() == vState) return ::testing::AssertionSuccess();
      vDriver.advance(1);
    }
    return ::testing::AssertionFailure()
           << "still in " << (state().empty() ? "no activity" : state()) << " after " << vMaxMs
           << " ms, not in " << vState;
  }

  static bool shown(TestDriver& vDriver, const std::string& vPath) {
    for (Element* e = vDriver.find(vPath).get(); e; e = e->parent())
      if (!e->visible()) return false;
    return true;
  }
};
