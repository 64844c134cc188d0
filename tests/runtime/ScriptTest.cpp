// Scripted runs: steps against a small scene on the virtual clock, and a failing step named by
// its line.
#include <gtest/gtest.h>

#include "Error.h"
#include "Probe.h"
#include "ScriptRunner.h"
#include "Stateful.h"
#include "TestDriver.h"

namespace {

// A module controller with a state: "Idle", then "Asked" once wGo is clicked, then "Shown" when
// its timer shows the answer text 500 ms later.
class Machine : public Probe, public Stateful {
 public:
  // This hides the name inherited from Probe, so the class is registered under the name that the
  // scene asks for.
  static inline const std::string ClassName = "Machine";
  using Probe::Probe;
  // Children are wrapped as plain Probes; only the module's root becomes a Machine.
  static cObject* fCreate(const ElementPtr& e) { return Probe::fCreate(e); }
  std::string fStateName() const override { return mState; }
  bool fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override {
    auto* t = dynamic_cast<Probe*>(vTarget);
    // The click reaches the root by travelling up from wGo, so the target, not this object, tells
    // which element was clicked.
    if (vSignal == "Click" && t && t->name() == "wGo") {
      mState = "Asked";
      // The timer answers to this same method as "Show", which moves the state on.
      cSys::fStartTimer(this, "Show", 500);
    } else if (vSignal == "Show") {
      mState = "Shown";
      peer()->childByName("answer")->setVisible(true);
    }
    return Probe::fOnSignal(vTarget, vSignal, vData);
  }

 private:
  std::string mState = "Idle";
};

const char* kMachineScene = R"({"version":1,"class":"Machine","root":"Main","symbols":{
  "Main":{"type":"clip","children":[
    {"name":"wGo","type":"container","x":10,"y":10,"children":[
      {"type":"shape","path":"M0 0 H80 V40 H0 Z","fill":"#00aa00"}]},
    {"name":"answer","type":"text","text":"Well done!","visible":false,"y":100}]}}})";

struct ScriptTest : ::testing::Test {
  void SetUp() override {
    cSys::fAddDefinition<Machine>();
    d.startModule(kMachineScene);
  }
  // The lambdas hold only the fixture pointer. The driver and shots are built after the runner, so
  // they may be called only once the fixture is complete.
  ScriptRunner runner{[this](double ms) { d.advance(ms); },
                      [this](const std::string& p) { shots.push_back(p); }};
  TestDriver d;
  std::vector<std::string> shots;
};

TEST_F(ScriptTest, StepsClickWaitForStatesAndExpectWhatIsShown) {
  // Asked must be seen within 10 ms of the click, well before the 500 ms timer replaces it with
  // Shown.
  runner.run(R"(# a comment, then the steps
    expect element wGo
    click wGo
    wait-for state Asked 10
    wait-for text "Well done" 1000
    expect text "Well done!"
    screenshot after.png
  )",
             "inline");
  EXPECT_EQ(ScriptRunner::states(), std::vector<std::string>{"Shown"});
  EXPECT_EQ(shots, std::vector<std::string>{"after.png"});
}

TEST_F(ScriptTest, AHeldPressLetsGoOnlyAtRelease) {
  runner.run("hold wGo wGo\nscreenshot flight.png", "inline");
  // The press alone changes nothing, because the click comes with the release.
  EXPECT_EQ(ScriptRunner::states(), std::vector<std::string>{"Idle"});
  // The second run continues with the press that the first one left held, so both need the same
  // runner.
  runner.run("release\nwait-for state Asked 10", "inline");
  EXPECT_EQ(shots, std::vector<std::string>{"flight.png"});
}

TEST_F(ScriptTest, AFailingStepNamesItsLine) {
  struct Case {
    const char* script;
    const char* message;
  };
  // The cases share one scene and their order matters: the first expects Idle, so it must precede
  // the click. In the second, the text is still hidden because the 500 ms have not passed. The
  // third shows that blank lines count.
  const Case cases[] = {
      {"wait-for state Shown 200", "line 1: waited 200 ms for state Shown (states now: Idle)"},
      {"click wGo\nexpect text \"Well done\"", "line 2: no text \"Well done\""},
      {"\n\nclick nothing", "line 3: no element nothing"},
      {"jump wGo", "line 1: unknown step \"jump\""},
      {"wait soon", "line 1: \"soon\" is no time"},
  };
  for (const auto& c : cases) {
    try {
      ScriptRunner fresh([this](double ms) { d.advance(ms); }, [](const std::string&) {});
      fresh.run(c.script, "demo.script");
      ADD_FAILURE() << "accepted: " << c.script;
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("script demo.script ") + c.message),
                std::string::npos)
          << e.what();
    }
  }
}

}  // namespace
