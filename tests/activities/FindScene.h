// Scenes for the find game's tests: the fixture module with the parts a test asks for, run on its
// own or under a menu double, and helpers that wait for states and read what the screen shows.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ActivityExchange.h"
#include "Json.h"
#include "Runtime.h"
#include "SceneProbe.h"
#include "TestDriver.h"
#include "cButton.h"
#include "cControls.h"
#include "cHintFind.h"
#include "cModule.h"
#include "cString.h"

// The menu as an activity sees it: it keeps what the activity sends it; the test answers.
class cMenuDouble : public cModule {
 public:
  static inline const std::string ClassName = "cMenuDouble";
  using cModule::cModule;

  struct Received {
    std::string signal;
    Value data;
  };

  bool fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override {
    if (vSignal == ActivityExchange::Signal_Module_Ready ||
        vSignal == ActivityExchange::Signal_Update_Result ||
        vSignal == ActivityExchange::Signal_End_Module) {
      received.push_back({vSignal, vData});
      return false;
    }
    return cModule::fOnSignal(vTarget, vSignal, vData);
  }

  std::vector<std::string> signals() const {
    std::vector<std::string> out;
    for (const auto& r : received) out.push_back(r.signal);
    return out;
  }
  const Value& last(const std::string& vSignal) const {
    for (auto it = received.rbegin(); it != received.rend(); ++it)
      if (it->signal == vSignal) return it->data;
    static const Value none;
    return none;
  }

  std::vector<Received> received;
};

class FindScene : public ::testing::Test {
 protected:
  static constexpr int QuestionMs = 300;
  static constexpr int FeedbackMs = 200;

  FindScene() {
    cControls::fRegister();
    cSys::fAddDefinition<cModule>();
    cSys::fAddDefinition<cHintFind>();
    cSys::fAddDefinition<cMenuDouble>();
    std::ifstream in(std::string(OVAN_TEST_DATA) + "/fixtures/find.ovm");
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
  void addChild(const std::string& vSymbol, const std::string& vChildJson) {
    module["symbols"][vSymbol]["children"].array().push_back(Json::parse(vChildJson));
  }
  // Takes the introduction of part 0 out of the message clip.
  void noMessageIntro() { module["symbols"]["Messages"]["labels"].array()[0]["name"] = "Start_9"; }

  // Writes the module as U01A01/vFile with its sounds and starts it on its own.
  cHintFind* start(const std::string& vFile = "U01A01") {
    write(vFile);
    d.runtime().startModule("", "U01A01/" + vFile, cBase::StartAs_Goto, nullptr, "");
    d.settle();
    return activity();
  }
  // Starts the menu double, then the module on top of it as the menu does.
  cHintFind* startUnderMenu() {
    write("U01A01");
    d.writeModule(
        "Menu/Menu",
        R"({"version":1,"class":"cMenuDouble","root":"M","symbols":{"M":{"type":"clip"}}})");
    d.runtime().startModule("", "Menu/Menu", cBase::StartAs_Goto, nullptr, "");
    d.settle();
    menu = dynamic_cast<cMenuDouble*>(d.runtime().topModule());
    d.runtime().startModule("", "U01A01/U01A01", cBase::StartAs_Gosub, menu,
                            ActivityExchange::Signal_End_Module);
    d.settle();
    return activity();
  }
  void write(const std::string& vFile) {
    d.writeModule("U01A01/" + vFile, module.dump());
    TestDriver::writeWav(d.courseFolder() + "/U01A01/question.wav", QuestionMs);
    TestDriver::writeWav(d.courseFolder() + "/U01A01/feedback.wav", FeedbackMs);
  }

  // The running activity, or null once it has ended.
  cHintFind* activity() { return dynamic_cast<cHintFind*>(d.runtime().topModule()); }

  // Lets time pass a millisecond at a time until the activity is in vState.
  ::testing::AssertionResult reach(const std::string& vState, double vMaxMs = 10000) {
    return SceneProbe::reach(d, vState, vMaxMs);
  }

  // Whether the element at vPath and all its ancestors are visible.
  bool shown(const std::string& vPath) { return SceneProbe::shown(d, vPath); }
  int frame(const std::string& vPath) { return d.find(vPath)->currentFrame(); }
  bool selected(const std::string& vPath) {
    return dynamic_cast<cButton*>(cSys::fGetObject(d.find(vPath).get()))->pSelected();
  }
  void click(const std::string& vPath) { d.click(vPath); }

  // The question being asked in part vPart: its clip that is shown, or its sound that plays.
  std::string question(const std::string& vPart) {
    for (int i = 0; i < d.find(vPart)->numChildren(); ++i) {
      auto c = d.find(vPart)->childAt(i);
      if (cString::fIsPrefix(c->name(), "mcQuestion_") && c->visible())
        return cString::fSuffix(c->name());
    }
    for (const auto& s : d.runtime().playingSounds()) {
      auto at = s.find("_Question_");
      if (at != std::string::npos) return s.substr(at + 10, s.size() - at - 14);
    }
    return "";
  }
  // How many times vSignal reached the activity.
  int count(const std::string& vSignal) {
    int n = 0;
    for (const auto& s : d.signals()) n += s == "Main:" + vSignal;
    return n;
  }
  std::vector<std::string> sounds() { return d.runtime().playingSounds(); }

  TestDriver d;
  Json module;
  int parts = 0;
  cMenuDouble* menu = nullptr;
};
