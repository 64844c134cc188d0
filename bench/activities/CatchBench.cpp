// A catch scene of ten options flying across the drop area, each a picture card with its word,
// over a drawn background: one tick of the game and the drawing of the frame it leaves, as the
// player does about twenty times a second. The figure to keep under is 4 ms a frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "ActivityClasses.h"
#include "CatchPlayer.h"
#include "Renderer.h"
#include "TestDriver.h"
#include "cControls.h"
#include "cHintCatch.h"

namespace {

// Each word goes unescaped into JSON text and element names, so it must hold no quote or
// backslash. BM_CatchFrame looks up "tree" by name, so that word has to stay in the list.
const char* const Words[] = {"cat", "dog",  "sun", "hat",  "frog",
                             "bee", "fish", "cup", "ball", "tree"};

// Builds the module in two passes over Words: the first makes the children placed in "Part", the
// second the card symbols they refer to. Every generated piece starts with a comma, so each must
// be appended after an existing member: the children after mcDropArea, the cards after "Messages".
std::string moduleText() {
  std::string options, questions;
  for (const char* w : Words) {
    const std::string word = w;
    // For "cat" this places pbOption_cat with the symbol Card_cat; the second loop must define a
    // symbol under that same key.
    options += R"(,{"name":"pbOption_)" + word + R"(","symbol":"Card_)" + word + R"("})";
    questions += R"(,{"name":"mcQuestion_)" + word + R"(","symbol":"Prompt","x":20,"y":20})";
    questions += R"(,{"name":"mcAnswer_)" + word + R"(","symbol":"Prompt","x":20,"y":640})";
    questions += R"(,{"name":"mcTryAgain_)" + word + R"(","symbol":"Prompt","x":20,"y":300})";
  }
  std::string cards;
  for (const char* w : Words) {
    const std::string word = w;
    // The word is part of the symbol itself, so each option needs a symbol of its own. A card is
    // 120 by 140, and its text box runs from y 104 to 134, inside the lower edge.
    cards += R"(,"Card_)" + word + R"(":{"type":"clip","frames":4,"children":[
      {"type":"shape","path":"M12 0 H108 C116 0 120 4 120 12 V128 C120 136 116 140 108 140 H12 C4 140 0 136 0 128 V12 C0 4 4 0 12 0 Z","fill":"#ffffff","stroke":"#3a5a99","strokeWidth":4},
      {"type":"shape","path":"M60 20 C88 20 100 40 100 60 C100 84 84 100 60 100 C36 100 20 84 20 60 C20 40 32 20 60 20 Z","fill":"#f2b134"},
      {"type":"text","text":")" +
             word + R"(","width":120,"height":30,"y":104,"style":{"size":22,"align":"center"}}]})";
  }
  // The drop area of 600 by 500 at (212, 134) is centred on the 1024x768 stage: 212 + 600 + 212 =
  // 1024 and 134 + 500 + 134 = 768. In "Messages", the labels sit on frames 2 to 5 and mcMessage
  // spans 2 to 6, so frame 1 shows no message.
  return R"({"version":1,"class":"cHintCatch","root":"Main","frameRate":24,"symbols":{
    "Main":{"type":"clip","children":[
      {"type":"shape","path":"M0 0 H1024 V768 H0 Z","fill":"#bfe6ff"},
      {"type":"shape","path":"M0 600 C200 560 400 640 600 600 C800 560 900 620 1024 600 V768 H0 Z","fill":"#7cc96b"},
      {"name":"mcMessages","symbol":"Messages","x":400,"y":20},
      {"name":"cbMenu","symbol":"Btn","x":960,"y":10},
      {"name":"pbRepeat","symbol":"Btn","x":960,"y":70},
      {"name":"pbQuit","symbol":"Btn","x":960,"y":130},
      {"name":"mcPart_0_CatchFree","symbol":"Part"}]},
    "Part":{"type":"clip","children":[
      {"name":"mcDropArea","symbol":"Area","x":212,"y":134})" +
         questions + options + R"(,
      {"name":"mcScoreboard","symbol":"Board","x":860,"y":700}]},
    "Area":{"type":"clip","children":[{"type":"shape","path":"M0 0 H600 V500 H0 Z","fill":"#ffffff","fillAlpha":0.4}]},
    "Prompt":{"type":"clip","frames":48,"children":[{"type":"shape","path":"M0 0 H200 V60 H0 Z","fill":"#ffe08a"}]},
    "Btn":{"type":"clip","frames":8,"children":[{"type":"shape","path":"M0 0 H60 V40 H0 Z","fill":"#3366cc"}]},
    "Board":{"type":"clip","frames":4,"children":[{"type":"shape","path":"M0 0 H120 V30 H0 Z","fill":"#dddddd"},{"name":"mcScorebar","symbol":"Bar","x":10,"y":10}]},
    "Bar":{"type":"clip","children":[{"type":"shape","path":"M0 0 H100 V10 H0 Z","fill":"#ffaa00"}]},
    "Messages":{"type":"clip","frames":6,"labels":[{"name":"Result_0","frame":2},{"name":"Result_1","frame":3},{"name":"Result_2","frame":4},{"name":"Result_3","frame":5}],
      "children":[{"name":"mcMessage","symbol":"Btn","from":2,"to":6}]})" +
         cards + "}}";
}

void BM_CatchFrame(benchmark::State& st) {
  TestDriver d{std::vector<std::pair<std::string, std::string>>{{"screen", "1024x768"}}};
  // The module text names its class only as a string, so the definitions are added before the
  // module starts.
  cControls::fRegister();
  for (const auto& definition : ActivityClasses::list()) cSys::fAddDefinition(definition);
  d.writeModule("U01A01/U01A01", moduleText());
  d.runtime().startModule("", "U01A01/U01A01", cBase::StartAs_Goto, nullptr, "");
  d.settle();
  // One test covers both failures: the cast gives null when no module is on top and when the top
  // one is of another class.
  auto* game = dynamic_cast<cHintCatch*>(d.runtime().topModule());
  if (!game) {
    st.SkipWithError("the catch module did not start");
    return;
  }
  // Past the prompt, with every option on its way.
  for (int t = 0; t < 10000 && !d.find("mcPart_0_CatchFree/pbOption_tree")->visible(); ++t)
    d.advance(1);
  Renderer r(1024, 768);
  // The first drawing happens before the timed loop, so its one-time costs stay out of the figure.
  r.render(*d.runtime().stageRoot(), "");
  for (auto _ : st) {
    // The game runs on from one iteration to the next, so the result is an average over successive
    // ticks, not one frame repeated.
    d.advance(CatchPlayer::TickMs);
    r.render(*d.runtime().stageRoot(), "");
  }
}
BENCHMARK(BM_CatchFrame)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
