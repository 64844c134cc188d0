// ovan: the course player. Reads the settings, starts the runtime and the player's loop, and
// runs the menu module, or with --module one module on its own for an author to try.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "ActivityClasses.h"
#include "Error.h"
#include "Main.h"
#include "ModuleLoader.h"
#include "PdfPrinter.h"
#include "Player.h"
#include "Runtime.h"
#include "ScriptRunner.h"
#include "Settings.h"
#include "cControls.h"
#include "cModule.h"
#include "cOvan_Main.h"
#include "cOvan_Menu.h"

namespace fs = std::filesystem;

namespace {

const char* kUsage = R"(usage: ovan [options]
  --course DIR        the course folder (the one holding Ovan_Menu.ovm)
  --module PATH       run one module file on its own, without the menu; an activity of a
                      course (COURSE/ID/ID.ovm) plays its videos with the course's player
  --window            a window instead of full screen
  --headless          no window and no sound: the same pictures drawn in memory
  --screenshot PATH   write a PNG of the screen when the run ends
  --run-for MS        end the run after MS milliseconds
  --virtual-clock     with --headless: time runs as fast as the work allows
  --script FILE       play the steps of FILE (see docs/script.md), then end
  --seed N            start the random source at N (a scripted run starts at 1, so that its
                      questions come in the same order every time)
  --settings FILE     read the settings from FILE (default ~/.config/ovan/settings.ini)
  --KEY VALUE         any setting: endpoint, media-url, shared-key, storage, home, platform,
                      screen (WxH: the window's size; the stage is scaled into it),
                      fullscreen (1 or 0), test-prefix, print-to (a PDF file
                      instead of the printer), unpack-ratio (how many times its size the
                      expansion archive may unpack to, 200)
In a window, F11 switches between full screen and a window, and Escape leaves full screen; the
choice is written back into the settings file (fullscreen) for the next start. Without a display
the window cannot open: use --headless.
With OVAN_VIDEO_TRACE=FILE in the environment, the times of each video's load, its pictures and
its sound are written to FILE, for the video benchmark.
)";

// Plays a script while the loop runs; time passes on the run's clock.
void runScript(Player& vPlayer, const std::string& vFile) {
  Runtime& rt = Runtime::get();
  // A step may end the program (pbQuit); a later step then finds nothing on the screen.
  bool ended = false;
  auto wait = [&](double vMs) {
    double until = rt.clock().now() + vMs;
    while (!ended) {
      ended = !vPlayer.step(std::max(0.0, until - rt.clock().now()));
      if (rt.clock().now() >= until) break;
    }
  };
  ScriptRunner runner(wait, [&](const std::string& vPath) { vPlayer.screenshot(vPath); });
  runner.runFile(vFile);
}

// The controls fill in the element factory; the activity classes are known by name for a module
// run on its own (under the menu, the menu makes them known).
void registerClasses() {
  cControls::fRegister();
  cSys::fAddDefinition<cModule>();
  cSys::fAddDefinition<cOvan_Main>();
  for (const auto& c : ActivityClasses::list()) cSys::fAddDefinition(c);
}

// The course a module run on its own belongs to, so that what it loads by name from the course
// (the video player's artwork "VideoPlayer") is found: the course given, when the module lies in
// it; else the folder its own folder lies in, when that folder holds the course's shared modules;
// else the module's own folder, which then stands in for the course.
fs::path courseOf(const std::string& vModule, const std::string& vGiven) {
  std::error_code ec;
  const fs::path file = fs::weakly_canonical(fs::absolute(vModule), ec);
  const auto holds = [&](const fs::path& vFolder) {
    const fs::path rel = file.lexically_relative(vFolder);
    return !rel.empty() && *rel.begin() != "..";
  };
  if (!vGiven.empty()) {
    const fs::path given = fs::weakly_canonical(fs::absolute(vGiven), ec);
    if (!ec && holds(given)) return given;
  }
  const fs::path own = file.parent_path();
  const fs::path above = own.parent_path();
  for (const std::string& shared : {Main::MenuModule, std::string("VideoPlayer")})
    if (above != own && fs::is_regular_file(above / (shared + ModuleLoader::Extension), ec))
      return above;
  return own;
}

// The module's name as the runtime loads it: its path in the course, without the extension.
std::string moduleName(const std::string& vModule, const fs::path& vCourse) {
  std::error_code ec;
  fs::path rel = fs::weakly_canonical(fs::absolute(vModule), ec).lexically_relative(vCourse);
  return (rel.parent_path() / rel.stem()).generic_string();
}

unsigned seedNumber(const std::string& vText) {
  std::size_t used = 0;
  unsigned long n = 0;
  try {
    n = std::stoul(vText, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != vText.size() || vText[0] == '-' || n > 0xFFFFFFFFul)
    throw Error("ovan: --seed takes a whole number, not \"" + vText + "\"");
  return static_cast<unsigned>(n);
}

int run(std::vector<std::string> args) {
  PlayerOptions options;
  bool virtualClock = false;
  std::string module, script, seed, settingsFile = Settings::defaultFile();
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() {
      if (i + 1 >= args.size()) throw Error("ovan: " + a + " needs a value");
      return args[++i];
    };
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (a == "--module") {
      module = value();
    } else if (a == "--settings") {
      settingsFile = value();
    } else if (a == "--script") {
      script = value();
    } else if (a == "--seed") {
      seed = value();
    } else if (a == "--virtual-clock") {
      virtualClock = true;
    } else {
      rest.push_back(a);
    }
  }
  rest = Player::takeFlags(rest, options);

  Settings settings;
  settings.loadFile(settingsFile);
  settings.loadEnvironment();
  rest = settings.loadFlags(rest);
  if (!rest.empty()) throw Error("ovan: unknown argument " + rest.front() + " (see --help)");
  settings.check();
  if (virtualClock && !options.headless) throw Error("ovan: --virtual-clock needs --headless");
  // The settings keep the window's full-screen choice; --window overrides it for one run.
  const bool settingFullScreen = settings.get("fullscreen") != "0";
  options.fullScreen = options.fullScreen && settingFullScreen;

  std::string start = Main::MenuModule;
  if (!module.empty()) {
    const fs::path course = courseOf(module, settings.get("course"));
    settings.set("course", course.string());
    start = moduleName(module, course);
  } else if (settings.get("course").empty() ||
             !fs::exists(fs::path(settings.get("course")) / (start + ModuleLoader::Extension))) {
    std::cerr << "ovan: the course is not built yet: no " << start << ModuleLoader::Extension
              << " in the course folder \"" << settings.get("course")
              << "\" (give it with --course DIR)\n";
    return 2;
  }

  std::unique_ptr<Clock> clock;
  if (virtualClock)
    clock = std::make_unique<VirtualClock>();
  else
    clock = std::make_unique<RealClock>();
  Runtime::get().start(settings, std::move(clock));
  if (!seed.empty())
    Runtime::get().seedRandom(seedNumber(seed));
  else if (!script.empty())
    Runtime::get().seedRandom(1);
  PdfPrinter::install(settings);
  if (module.empty()) Runtime::get().preloadModule(start);
  int status = 0;
  {
    Player player(options);
    registerClasses();
    if (module.empty())
      Main::fStart(cOvan_Menu::fDefinition());
    else
      Main::fStartModule(start);
    if (script.empty()) {
      status = player.run();
    } else {
      runScript(player, script);
      if (!options.screenshot.empty()) player.screenshot(options.screenshot);
    }
    // F11 switched the window: the next start opens it the same way.
    if (!options.headless && player.fullScreen() != options.fullScreen)
      Settings::writeValue(settingsFile, "fullscreen", player.fullScreen() ? "1" : "0");
  }
  Runtime::get().stop();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    // Artwork and programming errors end the program with their message.
    if (Runtime::get().started()) {
      Runtime::get().trace(e.what());
      Runtime::get().stop();
    }
    std::cerr << e.what() << '\n';
    return 1;
  }
}
