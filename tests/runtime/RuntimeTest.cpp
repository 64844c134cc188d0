// The loop behind cSys: travel of signals, modules, wrappers over frame changes, players, timers,
// transitions, sounds and drags, on the virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "Error.h"
#include "Probe.h"
#include "TestDriver.h"

namespace {

// A module whose root holds wA > (plain "bare" container) > wB > wC, and a timeline clip wClip
// whose children live on spans of frames.
const char* kScene = R"({
  "version": 1, "class": "Probe", "root": "Main", "frameRate": 10,
  "symbols": {
    "Box": {"type": "shape", "path": "M0 0 H100 V100 H0 Z", "fill": "#336699"},
    "Main": {"type": "clip", "children": [
      {"name": "wA", "type": "container", "children": [
        {"name": "bare", "type": "container", "children": [
          {"name": "wB", "type": "container", "x": 200, "children": [
            {"name": "wC", "type": "container", "children": [{"symbol": "Box"}]}]}]}]},
      {"name": "wClip", "symbol": "Anim", "y": 300}
    ]},
    "Anim": {"type": "clip", "frames": 5,
      "labels": [{"name": "Start", "frame": 1}, {"name": "Late", "frame": 4}],
      "children": [
        {"name": "wAlways", "symbol": "Box"},
        {"name": "wEarly", "type": "container", "from": 1, "to": 2},
        {"name": "wLate", "type": "container", "from": 4, "to": 5, "children": [
          {"name": "wInner", "type": "container"}]}
      ]}
  }
})";

class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log and the stoppers are static in Probe and outlive a test, so each test has to begin
    // by emptying them.
    Probe::log.clear();
    Probe::stoppers.clear();
    // The scene names "Probe" as its class, so the class must be registered before the module
    // starts.
    cSys::fAddDefinition<Probe>();
    root = d.startModule(kScene);
    // Starting the module may log lines too; dropping them leaves the test with only the signals
    // it causes itself.
    Probe::log.clear();
  }
  Probe* probe(const std::string& path) {
    // The result is null when the element has no wrapper or one that is no Probe.
    return dynamic_cast<Probe*>(cSys::fGetObject(d.find(path).get()));
  }
  // Returns copies of the lines that begin with the prefix; the empty default matches every line.
  // A prefix may end inside a signal's name, as "wC Mouse" does to collect all the mouse signals.
  std::vector<std::string> logged(const std::string& prefix = "") {
    std::vector<std::string> out;
    for (auto& l : Probe::log)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }

  TestDriver d;
  ElementPtr root;
};

using Lines = std::vector<std::string>;

TEST_F(RuntimeTest, SignalTravelsUpPastBareElementsUntilAHandlerStops) {
  // The element "bare" gets no Probe because its name does not begin with "w", so no line stands
  // between wB and wA. The first line has no "from" because there the target is the listener
  // itself.
  cSys::fDispatch(probe("wC"), "Ping");
  EXPECT_EQ(Probe::log,
            (Lines{"wC Ping", "wB Ping from wC", "wA Ping from wC", "Main Ping from wC"}));

  Probe::log.clear();
  // A stopper still logs the signal before it returns false, so wB appears in the log and wA does
  // not.
  Probe::stoppers = {"wB"};
  cSys::fDispatch(probe("wC"), "Ping");
  EXPECT_EQ(Probe::log, (Lines{"wC Ping", "wB Ping from wC"}));
}

TEST_F(RuntimeTest, ObjectsThatAreNoWrappersHearTheirSignalsAlone) {
  // This object is never tied to an element, so there is no chain of parents to climb. It returns
  // true, which would let the signal travel on, and still no Probe may hear it.
  struct Alone : cObject {
    int heard = 0;
    bool fOnSignal(cObject*, const std::string&, const Value&) override { return ++heard, true; }
  } alone;
  cSys::fDispatch(&alone, "Ping");
  EXPECT_EQ(alone.heard, 1);
  EXPECT_TRUE(Probe::log.empty());
}

TEST_F(RuntimeTest, ImmediateSignalsNestAndDeferredOnesFollowInOrder) {
  Probe* c = probe("wA");
  c->onSignal = [&](const std::string& s, const Value&) {
    // The handler runs for its own signals as well; without this test, Inner would dispatch Inner
    // again without end.
    if (s != "Outer") return;
    cSys::fDispatch(c, "Later1", {}, true);
    // This one is handled before the call returns, though Later1 was dispatched first; the fourth
    // argument, true, defers a signal until the loop runs.
    cSys::fDispatch(c, "Inner");
    cSys::fDispatch(c, "Later2", {}, true);
  };
  // Stopping at wA keeps lines from Main out of the exact comparisons.
  Probe::stoppers = {"wA"};
  cSys::fDispatch(c, "Outer");
  EXPECT_EQ(Probe::log, (Lines{"wA Outer", "wA Inner"}));
  d.settle();
  EXPECT_EQ(Probe::log, (Lines{"wA Outer", "wA Inner", "wA Later1", "wA Later2"}));
}

TEST_F(RuntimeTest, DeferredSignalsToADestroyedWrapperAreDropped) {
  cSys::fDispatch(probe("wC"), "Later", {}, true);
  auto wb = d.find("wB");
  // The signal is still waiting when its target goes with wB, so the delivery in settle has to
  // notice that wC is gone.
  wb->parent()->removeChild(wb.get());
  d.settle();
  EXPECT_EQ(logged("wC"), Lines{});
  // Probe::fDtor destroys the wrapped children before it logs its own line, so the inner name
  // comes first.
  EXPECT_EQ(logged("dtor"), (Lines{"dtor wC", "dtor wB"}));
}

TEST_F(RuntimeTest, FrameChangesDestroyAndCreateWrappers) {
  auto clip = d.find("wClip");
  Probe* always = probe("wClip/wAlways");
  // Frame 4 lies outside the span of wEarly (1 to 2) and inside that of wLate (4 to 5); wAlways
  // has no span and stays.
  clip->gotoFrame(4, false);
  EXPECT_EQ(logged("dtor"), Lines{"dtor wEarly"});
  EXPECT_EQ(probe("wClip/wAlways"), always) << "a child on both frames keeps its wrapper";
  // The constructor of wLate wraps its children, so wInner has its wrapper as soon as the frame is
  // entered.
  ASSERT_NE(probe("wClip/wLate/wInner"), nullptr);
  EXPECT_EQ(logged("wClip Added"), Lines{"wClip Added from wLate"});
  ASSERT_EQ(clip->numChildren(), 2);
  EXPECT_EQ(clip->childAt(1)->name(), "wLate") << "timeline children keep their depth order";

  Probe::log.clear();
  // Going back to frame 1 takes wLate away, which would normally log its destruction. The two
  // calls enclose only this move, so destruction is suspended for it alone.
  cSys::fDisableDtor(true);
  clip->gotoFrame(1, false);
  cSys::fDisableDtor(false);
  EXPECT_EQ(logged("dtor"), Lines{}) << "destruction suspended";
}

TEST_F(RuntimeTest, ALabelMoveAnswersOnceTheFramesChildrenAreWrapped) {
  auto clip = d.find("wClip");
  Probe* top = probe("wA");
  bool sawLate = false;
  // The check runs at the moment of the answer, because looking after settle could not tell
  // whether the wrapper came before or after it. The child is tested first, so a missing one leads
  // to false and not to a null dereference.
  top->onSignal = [&](const std::string& s, const Value&) {
    if (s == "Delay")
      sawLate = clip->childByName("wLate") && cSys::fGetObject(clip->childByName("wLate").get());
  };
  cSys::fStartPlayer(top, "Delay", clip, Value("Late"));
  EXPECT_EQ(logged("wA Delay"), Lines{}) << "no answer inside the call";
  d.settle();
  EXPECT_EQ(logged("wA Delay"), Lines{"wA Delay"});
  EXPECT_TRUE(sawLate);
  // An unknown label is reported from the call itself, not later from the loop.
  EXPECT_THROW(cSys::fStartPlayer(top, "Delay", clip, Value("Missing")), Error);
}

TEST_F(RuntimeTest, APlayerStepsAtTheFrameRateAndAnswersAtTheLastFrame) {
  auto clip = d.find("wClip");
  Probe* top = probe("wA");
  // From frame 1 to frame 5 there are four steps of 100 ms, so the last frame is reached at 400
  // ms.
  cSys::fStartPlayer(top, "Done", clip, Value(1), Value(5));
  d.advance(250);  // 10 frames a second: frames 2 and 3 so far
  EXPECT_EQ(clip->currentFrame(), 3);
  // Now 250 + 149 = 399 ms have passed, one short of the last step.
  d.advance(149);
  EXPECT_EQ(logged("wA Done"), Lines{});
  d.advance(1);
  EXPECT_EQ(clip->currentFrame(), 5);
  EXPECT_EQ(logged("wA Done"), Lines{"wA Done"});

  // The range runs backwards, from frame 5 to the label on frame 1, so a player that was still
  // alive would visibly move the clip.
  cSys::fStartPlayer(top, "Back", clip, Value(5), Value("Start"));
  cSys::fEndPlayer(clip);
  d.advance(1000);
  EXPECT_EQ(clip->currentFrame(), 5) << "an ended player stops where it is, unanswered";
  EXPECT_EQ(logged("wA Back"), Lines{});
}

TEST_F(RuntimeTest, TimersFireAfterTheirFirstDelayThenRepeat) {
  Probe* a = probe("wA");
  std::vector<double> at;
  a->onSignal = [&](const std::string& s, const Value&) {
    if (s == "Loop") at.push_back(d.runtime().clock().now());
  };
  double t0 = d.runtime().clock().now();
  // The arguments are the interval, the number of firings and the first delay: 600 ms, then three
  // more at steps of 80 ms. The clock read in the handler shows each due time, although the test
  // advances 2000 ms in one go.
  cSys::fStartTimer(a, "Loop", 80, 4, 600);
  d.advance(2000);
  ASSERT_EQ(at.size(), 4u);
  EXPECT_EQ(at, (std::vector<double>{t0 + 600, t0 + 680, t0 + 760, t0 + 840}));

  at.clear();
  // A count of 0 repeats without end, and with no first delay given the first firing comes after
  // one interval: 100, 200 and 300 ms within the 350.
  cSys::fStartTimer(a, "Loop", 100, 0);
  d.advance(350);
  cSys::fStartTimer(a, "Loop", 1000, 1);  // the same target and signal: replaced
  // Had the old timer survived, it would have fired many times in this span; the new one is still
  // 1 ms from due.
  d.advance(999);
  EXPECT_EQ(at.size(), 3u);
  d.advance(1);
  EXPECT_EQ(at.size(), 4u);
  cSys::fStartTimer(a, "Loop", 10, 0);
  cSys::fEndTimer(a, "Loop");
  d.advance(100);
  EXPECT_EQ(at.size(), 4u);
}

TEST_F(RuntimeTest, TransitionsMoveAPropertyAndAnswerAtTheEnd) {
  Probe* a = probe("wA");
  // The arguments are elapsed time, duration, start and end value: halfway through, 0 + 100 * 500
  // / 1000 = 50.
  auto linear = [](double t, double dur, double b, double e) { return b + (e - b) * t / dur; };
  cSys::fStartTransit(a, "Moved", a, "pX", linear, 0, 100, 1000);
  d.advance(500);
  // The tolerance of 2 units equals 20 ms of travel; the end value below must be exact.
  EXPECT_NEAR(d.find("wA")->x(), 50, 2);
  EXPECT_EQ(logged("wA Moved"), Lines{});
  d.advance(500);
  EXPECT_EQ(d.find("wA")->x(), 100);
  EXPECT_EQ(logged("wA Moved"), Lines{"wA Moved"});
}

TEST_F(RuntimeTest, ATransitionEndsWhereStartPlusItsTimeRoundsShort) {
  Probe* a = probe("wA");
  auto linear = [](double t, double dur, double b, double e) { return b + (e - b) * t / dur; };
  // Started at 1000.666..., 100 ms on is a time from which 100 ms back reads as 99.999...
  d.advance(1000 + 2.0 / 3);
  cSys::fStartTransit(a, "Turned", a, "pX", linear, 0, 90, 100);
  d.advance(100);
  // Taken from the rounded elapsed time, the value would stop just below 90 and the transition
  // would not count as over, so both the exact place and the answer are checked.
  EXPECT_EQ(d.find("wA")->x(), 90);
  EXPECT_EQ(logged("wA Turned"), Lines{"wA Turned"});
}

TEST_F(RuntimeTest, ADragEndsOnReleaseWithoutAClick) {
  Probe* c = probe("wC");
  Point at = d.centerOf(d.find("wC"));
  // The press comes first because the drag offset is measured from the pressed point.
  d.press(at);
  cSys::fStartDrag(probe("wA"), "Drag", "Drop", cSys::fGetDefinition("UI_CursorDrag"), c);
  d.moveTo({at.x + 30, at.y + 10});
  EXPECT_EQ(cSys::pDrag(), c);
  EXPECT_EQ(cSys::pDragOffset(), (Point{30, 10}));
  // The old position is that of wC inside its parent; the 200 by which wB is shifted does not
  // enter into it.
  EXPECT_EQ(cSys::pDragOldPos(), (Point{0, 0}));
  d.release({at.x + 30, at.y + 10});
  EXPECT_EQ(logged("wA Drop"), Lines{"wA Drop"});
  // The pointer moved 30 and 10 from the middle of a 100 by 100 box, so the release is still over
  // wC and only the drag holds the click back.
  EXPECT_EQ(logged("wC Click"), Lines{});
  EXPECT_EQ(cSys::pDrag(), nullptr);

  Probe::log.clear();
  // An ordinary click must work again, so the suppression may not outlast the drag.
  d.click(at);
  EXPECT_EQ(logged("wC Click"), Lines{"wC Click"});
}

TEST_F(RuntimeTest, PointerStateDescribesTheEventWhileHandlersRun) {
  auto wc = d.find("wC");
  ElementPtr overSeen, downSeen;
  probe("wC")->onSignal = [&](const std::string& s, const Value&) {
    // The state is copied inside the handler, since it is promised only while the event is being
    // handled.
    if (s == "MouseDown") overSeen = cSys::pOver(), downSeen = cSys::pDown();
  };
  d.press(d.centerOf(wc));
  // The pointer hits the nameless Box shape, yet the element reported is its parent wC, the one
  // that has a wrapper.
  EXPECT_EQ(downSeen, wc->childAt(0)->parent()->shared_from_this());
  EXPECT_EQ(overSeen, downSeen);
  // The press arrives without an earlier move, so the pointer first enters and moves over wC
  // before it goes down.
  EXPECT_EQ(logged("wC Mouse"), (Lines{"wC MouseOver", "wC MouseMove", "wC MouseDown"}));
}

class ModulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Probe::log.clear();
    cSys::fAddDefinition<Probe>();
    // This only puts the module on disk; each test decides how and when it is loaded or started.
    d.writeModule("Sub/Sub", R"({"version":1,"class":"Probe","root":"R","symbols":{
      "R":{"type":"clip","children":[{"name":"wSub","type":"container"}]}}})");
  }
  TestDriver d;
};

TEST_F(ModulesTest, AGosubModuleAnswersItsCallerWithItsEndData) {
  d.startModule(R"({"version":1,"class":"Probe","root":"R","symbols":{"R":{"type":"clip"}}})");
  auto* caller = dynamic_cast<Probe*>(d.runtime().topModule());
  cSys::fStartModule("", "Sub/Sub", cBase::StartAs_Gosub, caller, "End_Module");
  d.settle();
  // A gosub keeps the calling module underneath, which is what lets it receive the answer later.
  EXPECT_EQ(d.runtime().moduleCount(), 2u);
  Probe::log.clear();
  cSys::fEndModule(Value("Back"));
  d.settle();
  // Both roots are named R: the first four lines come from the ending module, child before root,
  // and the last is the caller receiving "Back". The answer must come only after the ended module
  // is fully destroyed.
  EXPECT_EQ(Probe::log, (Lines{"R End", "R Removed", "dtor wSub", "dtor R", "R End_Module Back"}));
  EXPECT_EQ(d.runtime().moduleCount(), 1u);
}

TEST_F(ModulesTest, AModulesOwnSymbolsAreFoundWhileItsElementsAreWrapped) {
  d.startModule(R"({"version":1,"class":"Probe","root":"R","symbols":{
    "Arrow":{"type":"shape","path":"M0 0 L10 10 L0 14 Z","fill":"#000000"},
    "UI_CursorArrow":{"type":"cursor","symbol":"Arrow"},
    "R":{"type":"clip","children":[{"name":"wLast","type":"container"}]}}})");
  // Each Probe looks the cursor up in its constructor, before it wraps its children, so the value
  // left here was seen by wLast. The module's symbols must therefore be known before any wrapping
  // starts.
  EXPECT_EQ(Probe::cursorSeen, Definition{"UI_CursorArrow"});
  EXPECT_NE(d.find("R/wLast"), nullptr) << "a module's root is named after its symbol";
}

TEST_F(ModulesTest, GotoReplacesTheTopModuleAndALoaderAnswersWithTheRoot) {
  d.startModule(R"({"version":1,"class":"Probe","root":"R","symbols":{"R":{"type":"clip"}}})");
  auto* first = dynamic_cast<Probe*>(d.runtime().topModule());
  ElementPtr loaded;
  first->onSignal = [&](const std::string& s, const Value& v) {
    if (s == "Done") loaded = v.asElement();
  };
  cSys::fStartLoader(first, "Done", "Sub/Sub");
  d.settle();
  ASSERT_NE(loaded, nullptr);
  // The loader hands over a bare element tree; wrappers come only with a start.
  EXPECT_EQ(cSys::fGetObject(loaded.get()), nullptr) << "loaded, not started";
  EXPECT_NE(cSys::fGetUrl(*loaded).find("Sub.ovm"), std::string::npos);

  // With no mode given, the start replaces the top module, so the count stays at 1.
  cSys::fStartModule("", "Sub/Sub");
  d.settle();
  EXPECT_EQ(d.runtime().moduleCount(), 1u);
  EXPECT_NE(d.find("wSub"), nullptr);
}

TEST_F(ModulesTest, APreloadedModuleStartsAsOneReadOnDemandAndKeepsItsFaults) {
  // The text parses, but the root it names is not among its symbols, so the fault lies in the
  // module's content.
  d.writeModule("Bad/Bad", R"({"version":1,"class":"Probe","root":"Missing","symbols":{}})");
  std::string onDemand;
  try {
    d.runtime().startModule("", "Bad/Bad", cBase::StartAs_Goto, nullptr, "");
  } catch (const Error& e) {
    onDemand = e.what();
  }
  // An empty message would make the comparison further down meaningless.
  ASSERT_FALSE(onDemand.empty());

  d.runtime().preloadModule("Sub/Sub");
  // Preloading a broken module must not throw here; its fault is kept for the start that asks for
  // it.
  d.runtime().preloadModule("Bad/Bad");
  d.runtime().startModule("", "Sub/Sub", cBase::StartAs_Goto, nullptr, "");
  d.settle();
  EXPECT_NE(d.find("wSub"), nullptr);
  try {
    d.runtime().startModule("", "Bad/Bad", cBase::StartAs_Goto, nullptr, "");
    ADD_FAILURE() << "a broken module started";
  } catch (const Error& e) {
    // The preloaded module has to fail with the same words as the one read on demand.
    EXPECT_EQ(e.what(), onDemand);
  }
  // Each preload is taken once: the next start reads the file again.
  d.runtime().startModule("", "Sub/Sub", cBase::StartAs_Goto, nullptr, "");
  d.settle();
  EXPECT_NE(d.find("wSub"), nullptr);
  // One that no start takes ends with the runtime.
  d.runtime().preloadModule("Bad/Bad");
}

TEST_F(ModulesTest, SoundsEndAfterTheirRealDurationInListsAndRepeats) {
  d.writeModule("Snd/Snd",
                R"({"version":1,"class":"Probe","root":"R","symbols":{"R":{"type":"clip"},
    "A.mp3":{"type":"sound","file":"a.wav"}}})");
  // The module's folder holds a.wav, reached through the symbol A.mp3, and b.wav, which has no
  // symbol and is played by its file name.
  TestDriver::writeWav(d.courseFolder() + "/Snd/a.wav", 300);
  TestDriver::writeWav(d.courseFolder() + "/Snd/b.wav", 200);
  d.runtime().startModule("", "Snd/Snd", cBase::StartAs_Goto, nullptr, "");
  d.settle();
  auto* m = dynamic_cast<Probe*>(d.runtime().topModule());
  std::vector<double> ends;
  m->onSignal = [&](const std::string& s, const Value&) {
    if (s == "Done") ends.push_back(d.runtime().clock().now());
  };
  double t0 = d.runtime().clock().now();
  // The list lasts 300 + 200 = 500 ms and is played twice, so its single answer is due after 1000
  // ms.
  cSys::fStartSound(m, "Done", std::vector<std::string>{"A.mp3", "b.wav"}, 2);
  d.advance(2000);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_NEAR(ends[0] - t0, 1000, 2);
  EXPECT_TRUE(cSys::fGetSymbol("A.mp3"));
  EXPECT_FALSE(cSys::fGetSymbol("Missing.mp3"));
  EXPECT_THROW(cSys::fStartSound(m, "Done", "Missing.mp3"), Error);

  cSys::fStartSound(m, "BGM", "A.mp3", cSys::Repeat_Forever);
  // The sound lasts 300 ms, so it has started over many times by now and is still listed, under
  // its symbol's name and not its file's.
  d.advance(10000);
  EXPECT_EQ(d.runtime().playingSounds(), Lines{"A.mp3"});
  cSys::fEndSound(m, "BGM");
  EXPECT_TRUE(d.runtime().playingSounds().empty());
}

}  // namespace
