// The scheduler's one list: work of every kind due at the same time answers in the order it was
// started, what an answer starts waits for the next pass, and an answer can cancel what is due.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "Probe.h"
#include "TestDriver.h"

namespace {

// A clip of two frames at 10 frames a second, so that a player's step falls due after 100 ms.
const char* kTwoFrames = R"({
  "version": 1, "class": "Probe", "root": "Main", "frameRate": 10,
  "symbols": {
    "Two": {"type": "clip", "frames": 2},
    "Main": {"type": "clip", "children": [
      {"name": "wA", "type": "container"},
      {"name": "wClip", "symbol": "Two"}
    ]}
  }
})";

using Answers = std::vector<std::string>;

class SchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Probe::log.clear();
    Probe::stoppers.clear();
    cSys::fAddDefinition<Probe>();
    TestDriver::writeWav(d.courseFolder() + "/s.wav", 100);
    d.startModule(kTwoFrames);
    a = dynamic_cast<Probe*>(cSys::fGetObject(d.find("wA").get()));
    Probe::log.clear();
  }
  // Starts one kind of timed work that answers "wA <kind>" 100 ms from now.
  void start(const std::string& vKind) {
    auto linear = [](double t, double dur, double b, double e) { return b + (e - b) * t / dur; };
    if (vKind == "Timer") cSys::fStartTimer(a, "Timer", 100, 1);
    if (vKind == "Transit") cSys::fStartTransit(a, "Transit", a, "pX", linear, 0, 10, 100);
    if (vKind == "Player") cSys::fStartPlayer(a, "Player", d.find("wClip"), Value(1), Value(2));
    if (vKind == "Sound") cSys::fStartSound(a, "Sound", "s.wav", 1);
  }
  Answers answers() {
    Answers out;
    for (const auto& l : Probe::log)
      if (l.rfind("wA ", 0) == 0) out.push_back(l.substr(3));
    return out;
  }

  TestDriver d;
  Probe* a = nullptr;
};

TEST_F(SchedulerTest, WorkDueAtOneTimeAnswersInTheOrderItWasStarted) {
  const std::vector<Answers> orders = {
      {"Timer", "Transit", "Player", "Sound"},
      {"Sound", "Player", "Transit", "Timer"},
      {"Transit", "Sound", "Timer", "Player"},
  };
  for (const auto& order : orders) {
    Probe::log.clear();
    for (const auto& kind : order) start(kind);
    d.advance(100);
    EXPECT_EQ(answers(), order);
    d.advance(1000);
  }
}

TEST_F(SchedulerTest, WhatAnAnswerStartsWaitsAndWhatItEndsNeverAnswers) {
  a->onSignal = [&](const std::string& s, const Value&) {
    if (s != "Transit") return;
    cSys::fStartTimer(a, "Zero", 0, 1);  // due at once, yet after what was due before it
    cSys::fEndSound(a, "Sound");
  };
  for (const std::string kind : {"Transit", "Sound", "Timer"}) start(kind);
  d.advance(100);
  EXPECT_EQ(answers(), (Answers{"Transit", "Timer", "Zero"}));
  EXPECT_TRUE(d.runtime().playingSounds().empty());
}

}  // namespace
