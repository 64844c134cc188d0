// Scenes for the tests of the moving, timed and spoken games: a fixture module of the named file,
// the parts a test asks for, run on its own or under a menu double; waiting for states, reading
// what is shown, and the pointer on elements wherever they stand.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ActivityClasses.h"
#include "FindScene.h"
#include "Json.h"
#include "SceneProbe.h"
#include "TestDriver.h"
#include "cControls.h"
#include "cOvan_Main.h"

class MovingScene : public ::testing::Test {
 protected:
  static constexpr int FeedbackMs = 200;

  explicit MovingScene(const std::string& vFixture) {
    cControls::fRegister();
    cSys::fAddDefinition<cModule>();
    cSys::fAddDefinition<cMenuDouble>();
    for (const auto& definition : ActivityClasses::list()) cSys::fAddDefinition(definition);
    std::ifstream in(std::string(OVAN_TEST_DATA) + "/fixtures/" + vFixture);
    std::stringstream text;
    text << in.rdbuf();
    module = Json::parse(text.str());
    cSys::fSeedRandom(1);
  }

  // Appends the next part: "mcPart_<n>_<vType>" drawn by the fixture's symbol vSymbol.
  void part(const std::string& vType, const std::string& vSymbol) {
    Json child;
    child["name"] = "mcPart_" + std::to_string(parts++) + "_" + vType;
    child["symbol"] = vSymbol;
    module["symbols"]["Main"]["children"].array().push_back(child);
  }

  cOvan_Main* start() {
    write();
    d.runtime().startModule("", "U01A01/U01A01", cBase::StartAs_Goto, nullptr, "");
    d.settle();
    return activity();
  }
  cOvan_Main* startUnderMenu() {
    write();
    d.writeModule(
        "Menu/Menu",
        R"({"version":1,"class":"cMenuDouble","root":"M","symbols":{"M":{"type":"clip"}}})");
    d.runtime().startModule("", "Menu/Menu", cBase::StartAs_Goto, nullptr, "");
    d.settle();
    menu = dynamic_cast<cMenuDouble*>(d.runtime().topModule());
    d.runtime().startModule("", "U01A01/U01A01", cBase::StartAs_Gosub, menu, "End_Module");
    d.settle();
    return activity();
  }
  void write() {
    d.writeModule("U01A01/U01A01", module.dump());
    TestDriver::writeWav(d.courseFolder() + "/U01A01/feedback.wav", FeedbackMs);
  }

  cOvan_Main* activity() { return dynamic_cast<cOvan_Main*>(d.runtime().topModule()); }
  template <class C>
  C* as() {
    return dynamic_cast<C*>(d.runtime().topModule());
  }

  ::testing::AssertionResult reach(const std::string& vState, double vMaxMs = 20000) {
    return SceneProbe::reach(d, vState, vMaxMs);
  }

  bool shown(const std::string& vPath) { return SceneProbe::shown(d, vPath); }
  bool enabled(const std::string& vPath) {
    auto* wrapper = dynamic_cast<cDisplayObject*>(cSys::fGetObject(d.find(vPath).get()));
    return wrapper && wrapper->pEnabled();
  }
  int frame(const std::string& vPath) { return d.find(vPath)->currentFrame(); }
  Point at(const std::string& vPath) { return {d.find(vPath)->x(), d.find(vPath)->y()}; }
  void click(const std::string& vPath) { d.click(vPath); }
  // Presses on vFrom, moves in steps to vTo's centre and lets go there.
  void drag(const std::string& vFrom, const std::string& vTo) {
    const Point a = d.centerOf(d.find(vFrom)), b = d.centerOf(d.find(vTo));
    d.press(a);
    for (int i = 1; i <= 4; ++i) d.moveTo({a.x + (b.x - a.x) * i / 4, a.y + (b.y - a.y) * i / 4});
    d.release(b);
  }
  void dragTo(const std::string& vFrom, Point vTo) {
    const Point a = d.centerOf(d.find(vFrom));
    d.press(a);
    d.moveTo(vTo);
    d.release(vTo);
  }
  int count(const std::string& vSignal) {
    int n = 0;
    for (const auto& s : d.signals()) n += s == "Main:" + vSignal;
    return n;
  }

  TestDriver d;
  Json module;
  int parts = 0;
  cMenuDouble* menu = nullptr;
};
