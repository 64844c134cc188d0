// The course check on a tiny course whose activity class is the test's own: a module that
// reaches its result through a drag and typing on a keypad, one whose scene must be paused and
// played on first, one whose artwork lacks an element, one with a part the child never reaches,
// and the faults of the exchange with the menu that the check must catch.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "ActivityExchange.h"
#include "CourseCheck.h"
#include "Error.h"
#include "Stateful.h"
#include "cModule.h"

using testing::HasSubstr;
using testing::StartsWith;

namespace {

const std::string kCourse = std::string(OVAN_TEST_DATA) + "/fixtures/course";

// How the test activity misbehaves, one fault at a time.
enum class Fault { None, BadStars, NoReady, NextStays, QuitsAtStart };
Fault gFault = Fault::None;

// Drag "hsItem" onto "mcDrop_A", type on the keypad that then shows and press Enter: the result
// goes to the menu; "Play_Result" shows "pbNextActivity", which leaves with the record.
class cQuizTest : public cModule, public Stateful {
 public:
  static inline const std::string ClassName = "cQuizTest";
  explicit cQuizTest(const ElementPtr& vElement) : cModule(vElement) {}
  static cObject* fCreate(const ElementPtr& vElement) { return cModule::fCreate(vElement); }
  std::string fStateName() const override { return mState; }

  bool fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override {
    if (vSignal == Signal_Start) {
      mState = "Start";
      mMenu = vData.asObject();
      fGetChild("mcMessages");
      mState = "Ask";
      if (gFault == Fault::QuitsAtStart) {
        cSys::fEndModule();
        return false;
      }
      if (gFault != Fault::NoReady)
        cSys::fDispatch(mMenu, ActivityExchange::Signal_Module_Ready, Value(this));
      return false;
    }
    if (vSignal == "Drop") {
      cSys::fEndDrag();
      if (fGetChild("mcDrop_A").as<cDisplayObject>()->fHitTestPos()) {
        mState = "Placed";
        fGetChild("pbInput_1").as<cDisplayObject>()->pVisible(true);
        fGetChild("pbInput_Enter").as<cDisplayObject>()->pVisible(true);
      }
      return false;
    }
    if (vSignal == ActivityExchange::Signal_Play_Result) {
      mState = "Message";
      fGetChild("pbNextActivity").as<cDisplayObject>()->pVisible(true);
      return false;
    }
    if (vSignal != Signal_Click) return cModule::fOnSignal(vTarget, vSignal, vData);
    const std::string name = static_cast<cDisplayObject*>(vTarget)->pName();
    if (name == "mcAnimation") {
      // Paused, then played on: only then does the item to drag come out.
      if (++mSceneTaps == 2) fGetChild("hsItem").as<cDisplayObject>()->pVisible(true);
    } else if (name == "hsItem") {
      cSys::fStartDrag(this, "Drag", "Drop", {}, vTarget);
    } else if (name == "pbInput_1") {
      mTyped += "1";
    } else if (name == "pbInput_Enter" && mState == "Placed" && !mTyped.empty()) {
      mState = "Result";
      cSys::fDispatch(mMenu, ActivityExchange::Signal_Update_Result, Value(record(false)));
    } else if (name == "pbNextActivity") {
      if (gFault != Fault::NextStays) cSys::fEndModule(Value(record(true)));
    } else {
      return cModule::fOnSignal(vTarget, vSignal, vData);
    }
    return false;
  }

 private:
  Json record(bool vNext) const {
    Json r;
    r["vID"] = pFileName().substr(0, pFileName().find('.'));
    r["vHasScore"] = 1;
    r["vPercent"] = 0;
    r["vStars"] = gFault == Fault::BadStars ? 7 : 2;
    r["vTimeStamp"] = "2024-10-09 14:05:09";
    r["vNext"] = vNext;
    return r;
  }

  std::string mState;
  std::string mTyped;
  int mSceneTaps = 0;
  cObject* mMenu = nullptr;
};

ClassDefinition quizClass() {
  return {cQuizTest::ClassName, [](const ElementPtr& e) -> cObject* { return new cQuizTest(e); },
          [](const ElementPtr& e) -> cObject* { return cQuizTest::fCreate(e); }};
}

class CourseCheckTest : public testing::Test {
 protected:
  void TearDown() override { gFault = Fault::None; }
  CourseCheck::Report check(const std::string& vId, CourseCheck::Options vOptions = {}) {
    return CourseCheck(kCourse, {quizClass()}, vOptions).check(vId);
  }
};

TEST_F(CourseCheckTest, ListsTheActivityModulesOfACourse) {
  // Ovan_Menu.ovm at the top of the folder is no activity.
  EXPECT_EQ(CourseCheck::modules(kCourse),
            (std::vector<std::string>{"Broken", "Quiz", "Scene", "Skipped"}));
  EXPECT_THROW(CourseCheck::modules(kCourse + "/none"), Error);
}

TEST_F(CourseCheckTest, ReportsEachModuleOnALine) {
  std::ostringstream out;
  EXPECT_FALSE(CourseCheck(kCourse, {quizClass()}, {}).run({"Broken", "Quiz"}, out));
  std::istringstream in(out.str());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u) << out.str();
  EXPECT_EQ(lines[0],
            "FAIL  Broken  cSprite.fGetChild() no mcMessages (state \"Start\", after 0 s)");
  EXPECT_THAT(lines[1], StartsWith("OK    Quiz  2 stars after "));
  EXPECT_EQ(lines[2], "2 modules: 1 OK, 1 FAIL");
}

TEST_F(CourseCheckTest, TheSameSeedPlaysTheSameRun) {
  CourseCheck::Options options;
  options.seed = 7;
  auto first = check("Quiz", options);
  auto again = check("Quiz", options);
  ASSERT_TRUE(first.ok) << first.line();
  EXPECT_GT(first.virtualMs, 0);
  EXPECT_EQ(first.virtualMs, again.virtualMs);
  EXPECT_EQ(first.line(), again.line());
}

TEST_F(CourseCheckTest, FailsAModuleThatTakesTooLong) {
  CourseCheck::Options options;
  options.limitMs = 1;
  auto r = check("Quiz", options);
  EXPECT_FALSE(r.ok);
  EXPECT_THAT(r.line(), HasSubstr("no result within the time limit (state \""));
  // Where the module has parts, the line names the one the child was left on.
  auto onPart = check("Skipped", options);
  EXPECT_THAT(onPart.line(), HasSubstr("no result within the time limit, on mcPart_0_Check"));
}

TEST_F(CourseCheckTest, CatchesWhatTheMenuCouldNotTake) {
  const std::vector<std::pair<Fault, std::string>> cases = {
      {Fault::BadStars,
       "the result record's vStars 7 is not a whole number from 0 to 3 (state \"Result\""},
      {Fault::NoReady, "\"Update_Result\" came before \"Module_Ready\" (state \"Result\""},
      {Fault::NextStays, "\"pbNextActivity\" does not end the module (state \"Message\""},
      {Fault::QuitsAtStart, "ends without a result"},
  };
  for (const auto& [fault, message] : cases) {
    gFault = fault;
    auto r = check("Quiz");
    EXPECT_FALSE(r.ok) << message;
    EXPECT_THAT(r.line(), HasSubstr(message));
  }
}

TEST_F(CourseCheckTest, TheChildPausesAndPlaysOnAScene) {
  auto r = check("Scene");
  EXPECT_TRUE(r.ok) << r.line();
}

TEST_F(CourseCheckTest, FailsAModuleWithAPartTheChildNeverSees) {
  auto r = check("Skipped");
  EXPECT_FALSE(r.ok);
  EXPECT_THAT(r.line(), HasSubstr("the child never saw mcPart_1_Check: nothing leads to it"));
}

TEST_F(CourseCheckTest, AModuleOfAnUnknownClassFails) {
  auto r = CourseCheck(kCourse, {}, {}).check("Quiz");
  EXPECT_FALSE(r.ok);
  EXPECT_THAT(r.message, HasSubstr("cQuizTest"));
  EXPECT_EQ(r.state, "?");
}

}  // namespace
