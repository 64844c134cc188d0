// Scenes for the drag activities' tests: the fixture module under any of the four classes with
// the parts a test asks for (placed off the stage's origin, as parts are), every sound they may
// play, and helpers that drag an item by its hot spot and wait for states.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Json.h"
#include "Runtime.h"
#include "SceneProbe.h"
#include "TestDriver.h"
#include "cControls.h"
#include "cHintFindMatch.h"
#include "cHintMatch.h"
#include "cMakeBook.h"
#include "cMatching.h"
#include "cModule.h"
#include "cString.h"

class DragScene : public ::testing::Test {
 protected:
  static constexpr int SoundMs = 200;
  // Where every part stands on the stage.
  static constexpr double PartX = 100, PartY = 50;

  DragScene() {
    cControls::fRegister();
    cSys::fAddDefinition<cModule>();
    cSys::fAddDefinition<cHintMatch>();
    cSys::fAddDefinition<cHintFindMatch>();
    cSys::fAddDefinition<cMatching>();
    cSys::fAddDefinition<cMakeBook>();
    std::ifstream in(std::string(OVAN_TEST_DATA) + "/fixtures/drag.ovm");
    std::stringstream text;
    text << in.rdbuf();
    module = Json::parse(text.str());
    cSys::fSeedRandom(1);
    // The sounds the parts of the fixture may ask for; no own TryAgain sound, so that the
    // common one answers.
    std::vector<std::string> names{"FB_TryAgain.mp3", "FB_Correct.mp3", "FB_Wrong.mp3"};
    for (int n = 0; n < 3; ++n) {
      const std::string part = std::to_string(n);
      for (const char* type : {"Drag", "Drag2", "Drag5", "Check"})
        for (const char* key : {"cat", "dog"})
          names.push_back(std::string(type) + "_" + part + "_Question_" + key + ".mp3");
      for (const char* key : {"cat", "dog", "0", "1", "2"}) {
        for (const char* kind : {"Correct_", "Wrong_", "Audio_"})
          names.push_back("Drag_" + part + "_" + kind + key + ".mp3");
        for (const char* kind : {"Correct_", "Wrong_"})
          names.push_back("Check_" + part + "_" + kind + key + ".mp3");
      }
      names.push_back("Drag_" + part + "_Instructions.mp3");
      names.push_back("Drag_" + part + "_PlayBook.mp3");
    }
    for (const auto& name : names)
      module["symbols"][name] = Json::parse(R"({"type":"sound","file":"sound.wav"})");
  }

  void useClass(const std::string& vClass) { module["class"] = vClass; }
  // Appends the next part: "mcPart_<n>_<vType>" drawn by the fixture's symbol vSymbol.
  void part(const std::string& vType, const std::string& vSymbol) {
    Json child;
    child["name"] = "mcPart_" + std::to_string(parts++) + "_" + vType;
    child["symbol"] = vSymbol;
    child["x"] = PartX;
    child["y"] = PartY;
    module["symbols"]["Main"]["children"].array().push_back(child);
  }
  // Takes the introduction of part 0 out of the message clip.
  void noMessageIntro() { module["symbols"]["Messages"]["labels"].array()[0]["name"] = "Start_9"; }

  cOvan_Main* start() {
    d.writeModule("U01A01/U01A01", module.dump());
    TestDriver::writeWav(d.courseFolder() + "/U01A01/sound.wav", SoundMs);
    d.runtime().startModule("", "U01A01/U01A01", cBase::StartAs_Goto, nullptr, "");
    d.settle();
    return activity();
  }
  cOvan_Main* activity() { return dynamic_cast<cOvan_Main*>(d.runtime().topModule()); }

  ::testing::AssertionResult reach(const std::string& vState, double vMaxMs = 10000) {
    return SceneProbe::reach(d, vState, vMaxMs);
  }

  bool shown(const std::string& vPath) { return SceneProbe::shown(d, vPath); }
  Point centre(const std::string& vPath) { return d.centerOf(d.find(vPath)); }
  Point origin(const std::string& vPath) { return d.find(vPath)->localToGlobal({0, 0}); }

  // Presses the hot spot of vPath, moves to vTo on the stage and lets go there.
  void drag(const std::string& vHotSpot, Point vTo) {
    const Point from = centre(vHotSpot);
    d.moveTo(from);
    d.press(from);
    d.moveTo({(from.x + vTo.x) / 2, (from.y + vTo.y) / 2});
    d.moveTo(vTo);
    d.release(vTo);
  }
  void drag(const std::string& vHotSpot, const std::string& vTarget) {
    drag(vHotSpot, centre(vTarget));
  }
  std::vector<std::string> sounds() { return d.runtime().playingSounds(); }
  bool playing(const std::string& vSound) {
    for (const auto& s : sounds())
      if (s == vSound) return true;
    return false;
  }

  TestDriver d;
  Json module;
  int parts = 0;
};
