// Scenes for the framework's tests: a fresh runtime with cModule known, and module text built
// from the children of the root clip "Main" and any further symbols.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "TestDriver.h"
#include "cModule.h"

class SceneTest : public ::testing::Test {
 protected:
  SceneTest() { cSys::fAddDefinition<cModule>(); }

  // Module text: "Main" is a clip of vMainFrames frames (vMainExtra: more of its JSON fields)
  // holding vChildren (the items of a JSON list); vSymbols are more "name": {...} entries.
  static std::string moduleText(const std::string& vChildren, const std::string& vSymbols = "",
                                const std::string& vClass = "cModule", int vMainFrames = 1,
                                const std::string& vMainExtra = "") {
    return R"({"version":1,"class":")" + vClass + R"(","root":"Main","symbols":{"Main":{)" +
           R"("type":"clip","frames":)" + std::to_string(vMainFrames) +
           (vMainExtra.empty() ? "" : "," + vMainExtra) + R"(,"children":[)" + vChildren + "]}" +
           (vSymbols.empty() ? "" : "," + vSymbols) + "}}";
  }

  // Starts the module; its root element is kept in mRoot.
  ElementPtr start(const std::string& vChildren, const std::string& vSymbols = "",
                   const std::string& vClass = "cModule") {
    mRoot = driver.startModule(moduleText(vChildren, vSymbols, vClass));
    return mRoot;
  }

  // The wrapper of the element at vPath as a T; null when it has none or another class.
  template <class T>
  T* wrapper(const std::string& vPath) {
    return dynamic_cast<T*>(cSys::fGetObject(driver.find(vPath).get()));
  }
  cObject* wrapperOf(const std::string& vPath) {
    return cSys::fGetObject(driver.find(vPath).get());
  }

  int count(const std::string& vSignal) {
    int n = 0;
    for (const auto& s : driver.signals()) n += s == vSignal;
    return n;
  }

  TestDriver driver;
  ElementPtr mRoot;
};

// A square clip of 100 by 100, for placing as "symbol":"Box".
inline const std::string kBoxSymbol =
    R"("Box":{"type":"clip","children":[{"type":"shape","path":"M0 0 H100 V100 H0 Z","fill":"#ff8800"}]})";
