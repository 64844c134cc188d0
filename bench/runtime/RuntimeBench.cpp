// The runtime core's costs: loading and wrapping a large module, delivering deferred signals,
// and clips that swap their children as they change frame.
#include <benchmark/benchmark.h>

#include <string>

#include "TestDriver.h"
#include "cObject.h"
#include "cSys.h"

namespace {

// Wraps every element whose name begins with "w", as a container wrapper wraps its children.
class Wrap : public cObject {
 public:
  // The module texts below give this string as their "class".
  static inline const std::string ClassName = "Wrap";
  // Registers itself first, then asks for a wrapper for each child. As those wrappers do the same,
  // starting a module wraps the whole tree under its root.
  explicit Wrap(const ElementPtr& e) : mPeer(e) {
    cSys::fAddObject(this, e);
    for (int i = 0; i < e->numChildren(); ++i) cSys::fCreate(e->childAt(i));
  }
  // Searching back from position 0 can match only at the start, so this is a prefix test: "wRow7"
  // gets a wrapper, "Main" gets null.
  static cObject* fCreate(const ElementPtr& e) {
    return e->name().rfind("w", 0) == 0 ? new Wrap(e) : nullptr;
  }
  // Undoes the constructor's registration with the same object and element, which is why mPeer is
  // kept.
  void fDtor() override { cSys::fRemoveObject(this, mPeer); }
  bool fOnSignal(cObject*, const std::string&, const Value&) override {
    ++heard;
    return false;
  }
  long heard = 0;

 private:
  ElementPtr mPeer;
};

// 100 containers of 99 shapes each, every one named and so wrapped: 10,000 elements.
std::string bigModule() {
  std::string rows;
  for (int r = 0; r < 100; ++r) {
    // The names w0 to w98 repeat in every row, so they are unique only within their container.
    std::string kids;
    for (int c = 0; c < 99; ++c)
      kids += std::string(c ? "," : "") + R"({"name":"w)" + std::to_string(c) +
              R"(","symbol":"Dot","x":)" + std::to_string(c * 10) + "}";
    rows += std::string(r ? "," : "") + R"({"name":"wRow)" + std::to_string(r) +
            R"(","type":"container","y":)" + std::to_string(r * 10) + R"(,"children":[)" + kids +
            "]}";
  }
  return R"({"version":1,"class":"Wrap","root":"Main","symbols":{
    "Dot":{"type":"shape","path":"M0 0 h8 v8 h-8 z","fill":"#ff0000"},
    "Main":{"type":"clip","children":[)" +
         rows + "]}}}";
}

void LoadAndWrap10000(benchmark::State& state) {
  TestDriver d;
  cSys::fAddDefinition<Wrap>();
  // Written once, ahead of the loop, so building the text is not timed.
  d.writeModule("Big", bigModule());
  for (auto _ : state) {
    d.runtime().startModule("", "Big", cBase::StartAs_Goto, nullptr, "");
    d.settle();
    // Ending the module is not part of loading it.
    state.PauseTiming();
    d.runtime().endModule({});
    // Settled while the clock is paused, so that work left from the ending does not count towards
    // the next load.
    d.settle();
    state.ResumeTiming();
  }
}
BENCHMARK(LoadAndWrap10000)->Unit(benchmark::kMillisecond);

void DeferredSignals1M(benchmark::State& state) {
  TestDriver d;
  d.runtime().recordSignals(false);
  cSys::fAddDefinition<Wrap>();
  d.startModule(R"({"version":1,"class":"Wrap","root":"M","symbols":{"M":{"type":"clip"}}})");
  auto* target = d.runtime().topModule();
  // Made once, so the loop does not time building the string.
  const std::string signal = "Render";
  for (auto _ : state) {
    // The whole million is dispatched before the drain, so the figure covers queueing as well as
    // delivery.
    for (int i = 0; i < 1000000; ++i) cSys::fDispatch(target, signal, {}, true);
    d.runtime().drain();
  }
}
BENCHMARK(DeferredSignals1M)->Unit(benchmark::kMillisecond);

void FrameChanges1000x100(benchmark::State& state) {
  std::string a, b;
  for (int i = 0; i < 100; ++i) {
    a += std::string(i ? "," : "") + R"({"name":"wA)" + std::to_string(i) +
         R"(","symbol":"Dot","from":1,"to":1})";
    // Always led by a comma, because b is joined straight after a.
    b += std::string(",") + R"({"name":"wB)" + std::to_string(i) +
         R"(","symbol":"Dot","from":2,"to":2})";
  }
  TestDriver d;
  d.runtime().recordSignals(false);
  cSys::fAddDefinition<Wrap>();
  d.startModule(R"({"version":1,"class":"Wrap","root":"M","symbols":{
    "Dot":{"type":"shape","path":"M0 0 h8 v8 h-8 z","fill":"#ff0000"},
    "Swap":{"type":"clip","frames":2,"children":[)" +
                a + b + R"(]},
    "M":{"type":"clip","children":[{"name":"wSwap","symbol":"Swap"}]}}})");
  auto clip = d.find("wSwap");
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      // Even i goes to frame 2, odd i to frame 1. As the clip starts on 1 and 1000 is even, every
      // step is a real change and each iteration ends where it began, having swapped 100 children
      // 1000 times.
      clip->gotoFrame(i % 2 ? 1 : 2, false);
      d.runtime().drain();
    }
  }
}
BENCHMARK(FrameChanges1000x100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
