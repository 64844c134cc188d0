// The player in a real window on a private Xvfb server: the module shows, letterboxed, and the
// window's screenshot holds it. Skipped where Xvfb is not installed.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include <SDL2/SDL.h>

#include "Player.h"
#include "Probe.h"
#include "Screenshot.h"
#include "TestDriver.h"

namespace {

// Starts Xvfb and learns its display number from -displayfd once it is ready.
struct Xvfb {
  pid_t pid = -1;
  std::string display;
  Xvfb() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x800x24",
            "-nolisten", "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // Xvfb writes the number and the newline apart, and stops when the newline finds the pipe
    // closed: read up to the newline.
    std::string number;
    char c = 0;
    while (number.size() < 16) {
      ssize_t n = read(fds[0], &c, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (c == '\n' && !number.empty()) display = ":" + number;
  }
  ~Xvfb() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

TEST(Window, ThePlayerShowsAModule) {
  if (!std::filesystem::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  Xvfb x;
  ASSERT_FALSE(x.display.empty());
  setenv("DISPLAY", x.display.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  // Xvfb has no GPU: the window is drawn by SDL's software renderer.
  setenv("SDL_RENDER_DRIVER", "software", 1);
  // SDL unloads the X libraries when the window closes; kept loaded here, the leak checker can
  // name what they keep for good.
  for (const char* lib :
       {"libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXi.so.6", "libXrandr.so.2",
        "libXss.so.1", "libXfixes.so.3", "libXrender.so.1", "libGL.so.1", "libGLX_mesa.so.0",
        "libEGL.so.1", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
    dlopen(lib, RTLD_NOW | RTLD_GLOBAL);
  TestDriver driver(std::vector<std::pair<std::string, std::string>>{{"screen", "400x300"}});
  cSys::fAddDefinition<Probe>();
  driver.startModule(R"({"version": 1, "class": "Probe", "root": "Main",
      "stage": {"width": 400, "height": 300},
      "symbols": {"Main": {"type": "clip", "children": [
        {"type": "shape", "path": "M0 0 H400 V300 H0 Z", "fill": "#00ff00"},
        {"type": "shape", "path": "M0 0 H100 V100 H0 Z", "fill": "#ff0000", "x": 50, "y": 50}]}}})");
  PlayerOptions o;
  o.fullScreen = true;
  o.backends = false;
  {
    Player player(o);
    for (int i = 0; i < 5; ++i) player.step(0);
    std::string png = driver.storage() + "/window.png";
    player.screenshot(png);
    Screenshot::Image img = Screenshot::read(png);
    ASSERT_EQ(img.width, 800);
    ASSERT_EQ(img.height, 800);
    // 400x300 fits 800x800 at scale 2: 800x600 with bars of 100 above and below.
    EXPECT_EQ(img.at(400, 50), 0xFF000000u) << "letterbox bar";
    EXPECT_EQ(img.at(10, 110), 0xFF00FF00u) << "the stage's background shape";
    EXPECT_EQ(img.at(200, 300), 0xFFFF0000u) << "the red square at (50..150) x 2";
    EXPECT_EQ(img.at(320, 300), 0xFF00FF00u);
  }
}

// The geometry the X server holds for the window named "Ovan": what is really shown, whatever
// SDL believes.
std::string serverGeometry(const std::string& vDisplay) {
  std::string cmd = "xwininfo -display " + vDisplay + " -name Ovan 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return "";
  std::string out;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  pclose(p);
  auto at = out.find("-geometry ");
  return at == std::string::npos ? "" : out.substr(at + 10, out.find('\n', at) - at - 10);
}

// Under an X server without a window manager: full screen covers the whole display, the stage
// laid out for the module (1024x768) is scaled into it whatever the screen setting, and Escape
// leaves full screen for a window of the screen's size.
TEST(Window, FullScreenCoversTheDisplayAndEscapeLeavesIt) {
  if (!std::filesystem::exists("/usr/bin/Xvfb") || !std::filesystem::exists("/usr/bin/xwininfo"))
    GTEST_SKIP() << "Xvfb or xwininfo is not installed";
  Xvfb x;
  ASSERT_FALSE(x.display.empty());
  setenv("DISPLAY", x.display.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("SDL_RENDER_DRIVER", "software", 1);
  TestDriver driver(std::vector<std::pair<std::string, std::string>>{{"screen", "400x300"}});
  cSys::fAddDefinition<Probe>();
  driver.startModule(R"({"version": 1, "class": "Probe", "root": "Main",
      "stage": {"width": 1024, "height": 768},
      "symbols": {"Main": {"type": "clip", "children": [
        {"type": "shape", "path": "M0 0 H1024 V768 H0 Z", "fill": "#00ff00"},
        {"type": "shape", "path": "M924 668 H1024 V768 H924 Z", "fill": "#ff0000"}]}}})");
  PlayerOptions o;
  o.fullScreen = true;
  o.backends = false;
  Player player(o);
  for (int i = 0; i < 5; ++i) player.step(0);
  EXPECT_EQ(serverGeometry(x.display), "800x800+0+0");
  std::string png = driver.storage() + "/full.png";
  player.screenshot(png);
  Screenshot::Image img = Screenshot::read(png);
  ASSERT_EQ(img.width, 800);
  // 1024x768 fits 800x800 as 800x600 between bars of 100: the corner square ends at (799, 699).
  EXPECT_EQ(img.at(795, 695), 0xFFFF0000u) << "the stage's far corner is shown";
  EXPECT_EQ(img.at(400, 750), 0xFF000000u) << "letterbox bar";

  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_ESCAPE;
  SDL_PushEvent(&e);
  e.type = SDL_KEYUP;
  SDL_PushEvent(&e);
  for (int i = 0; i < 5; ++i) player.step(0);
  EXPECT_FALSE(player.fullScreen());
  EXPECT_EQ(serverGeometry(x.display).substr(0, 7), "400x300");
  player.screenshot(png);
  img = Screenshot::read(png);
  ASSERT_EQ(img.width, 400);
  ASSERT_EQ(img.height, 300);
  // The stage is scaled, not cut: its far corner is in the window's far corner.
  EXPECT_EQ(img.at(395, 295), 0xFFFF0000u);
  EXPECT_EQ(img.at(10, 10), 0xFF00FF00u);
}

}  // namespace
