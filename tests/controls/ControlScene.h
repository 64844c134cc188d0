// Scenes for the controls' tests: a fresh runtime with the controls' factory rows, a module
// controller that records what reaches it, and the artwork the scenes are built from.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime.h"
#include "TestDriver.h"
#include "cControls.h"
#include "cModule.h"
#include "cString.h"
#include "cWgtKeyboard.h"

// What reached the module, as "<target>:<signal>" (Render, MouseMove and Start left out), and
// the clock's time at each click that reached it.
inline std::vector<std::string> gReached;
inline std::vector<double> gClickTimes;

// A module controller that records what reaches it and, as the menu does, makes a keyboard of
// "mcWgtKeyboard".
class cProbe : public cModule {
 public:
  static inline const std::string ClassName = "cProbe";
  using cModule::cModule;
  static cObject* fCreate(const ElementPtr& e) {
    if (e && cString::fIsPrefix(e->name(), "mcWgtKeyboard")) return new cWgtKeyboard(e);
    return cModule::fCreate(e);
  }
  bool fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override {
    if (vSignal != Signal_Render && vSignal != Signal_MouseMove && vSignal != Signal_Start) {
      Handle t(vTarget);
      gReached.push_back((t ? t.element()->name() : std::string("?")) + ":" + vSignal);
      if (vSignal == Signal_Click) gClickTimes.push_back(Runtime::get().clock().now());
    }
    return cModule::fOnSignal(vTarget, vSignal, vData);
  }
};

class ControlScene : public ::testing::Test {
 protected:
  ControlScene() {
    cControls::fRegister();
    cSys::fAddDefinition<cModule>();
    cSys::fAddDefinition<cProbe>();
    gReached.clear();
    gClickTimes.clear();
  }

  // Starts a module whose root clip "Main" holds vChildren, with the shared symbols and
  // vSymbols ("name": {...} entries).
  ElementPtr start(const std::string& vChildren, const std::string& vSymbols = "") {
    std::string text = R"({"version":1,"class":"cProbe","root":"Main","symbols":{)"
                       R"("Main":{"type":"clip","children":[)" +
                       vChildren + "]}," + kSymbols + (vSymbols.empty() ? "" : "," + vSymbols) +
                       "}}";
    return driver.startModule(text, "cProbe");
  }

  template <class T>
  T* wrapper(const std::string& vPath) {
    return dynamic_cast<T*>(cSys::fGetObject(driver.find(vPath).get()));
  }
  Point centre(const std::string& vPath) { return driver.centerOf(driver.find(vPath)); }
  // A stage point at (vX, vY) inside the element at vPath.
  Point inside(const std::string& vPath, double vX, double vY) {
    return driver.find(vPath)->localToGlobal({vX, vY});
  }

  // What reached the module with vSignal, in order.
  std::vector<std::string> reached(const std::string& vSignal) const {
    std::vector<std::string> out;
    for (const auto& r : gReached)
      if (r.size() > vSignal.size() &&
          r.compare(r.size() - vSignal.size(), vSignal.size(), vSignal) == 0 &&
          r[r.size() - vSignal.size() - 1] == ':')
        out.push_back(r);
    return out;
  }

  TestDriver driver;

  // Btn8: a 100 by 40 clip of eight frames. Cap: a button with an eight-frame base and a
  // caption "?". Box: a 100 by 100 square. Track and thumb parts of the scroll bars.
  static inline const std::string kSymbols = R"(
    "Btn8":{"type":"clip","frames":8,"children":[
      {"type":"shape","path":"M0 0 H100 V40 H0 Z","fill":"#3366cc"}]},
    "Base8":{"type":"clip","frames":8,"children":[
      {"type":"shape","path":"M0 0 H60 V30 H0 Z","fill":"#eeeeee"}]},
    "Cap":{"type":"clip","children":[
      {"name":"xBase","symbol":"Base8"},
      {"name":"xText","type":"text","text":"?","x":5,"y":4,"width":50,"height":22,
       "style":{"font":"DejaVu Sans","size":14,"align":"left"}}]},
    "CapCentre":{"type":"clip","children":[
      {"name":"xBase","symbol":"Base8"},
      {"name":"xText","type":"text","text":"?","x":6,"y":4,"width":48,"height":22,
       "style":{"font":"DejaVu Sans","size":14,"align":"center"}}]},
    "Box":{"type":"clip","children":[
      {"type":"shape","path":"M0 0 H100 V100 H0 Z","fill":"#ff8800"}]},
    "Plain":{"type":"clip","children":[
      {"type":"shape","path":"M0 0 H20 V20 H0 Z","fill":"#888888"}]},
    "Track":{"type":"clip","children":[
      {"type":"shape","path":"M0 0 H16 V200 H0 Z","fill":"#dddddd"}]},
    "Thumb":{"type":"clip","children":[
      {"type":"shape","path":"M0 0 H16 V20 H0 Z","fill":"#444444"}]},
    "Arrow":{"type":"clip","children":[
      {"type":"shape","path":"M0 0 H16 V16 H0 Z","fill":"#999999"}]},
    "VBar":{"type":"clip","children":[
      {"name":"xTrack","symbol":"Track"},
      {"name":"xThumb","symbol":"Thumb"}]}
  )";
};
