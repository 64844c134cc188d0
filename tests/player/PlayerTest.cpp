// The ovan program as an author runs it: one module headless, a screenshot, and a clear message
// with a failing status for a module that is wrong or a course that is missing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Screenshot.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
  int status;
  std::string output;
};

Outcome shell(const std::string& vCommand) {
  std::string cmd = vCommand + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  Outcome r{-1, ""};
  if (!p) return r;
  std::array<char, 4096> buf;
  while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) r.output.append(buf.data(), n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

Outcome ovan(const std::string& args) {
  return shell(std::string(OVAN_BINARY) + " " + args);
}

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("ovan-player-" + std::to_string(getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  }
  // A course of one activity whose only part is a video, with the course's video player;
  // returns the activity's module file.
  std::string videoCourse() {
    const fs::path course = dir / "course";
    fs::create_directories(course / "U01A01");
    write("course/VideoPlayer.ovm", R"({"version": 1, "class": "cOvan_VideoPlayer",
      "root": "Main", "symbols": {"Main": {"type": "clip", "children": [
        {"name": "xvideoDisplay", "type": "video", "width": 64, "height": 48}]}}})");
    write("course/U01A01/U01A01.ovm", R"({"version": 1, "class": "cHintFind", "root": "Main",
      "symbols": {
        "Main": {"type": "clip", "children": [
          {"name": "mcMessages", "symbol": "Messages"},
          {"name": "cbMenu", "symbol": "Btn", "x": 960, "y": 10},
          {"name": "pbRepeat", "symbol": "Btn", "x": 960, "y": 70},
          {"name": "pbQuit", "symbol": "Btn", "x": 960, "y": 130},
          {"name": "pbSkip", "symbol": "Btn", "x": 960, "y": 190},
          {"name": "mcPart_0_Video", "symbol": "PartVideo"}]},
        "Btn": {"type": "clip", "frames": 8, "children": [
          {"type": "shape", "path": "M0 0 H60 V40 H0 Z", "fill": "#3366cc"}]},
        "Messages": {"type": "clip", "frames": 2, "labels": [{"name": "Result", "frame": 2}]},
        "Area": {"type": "clip", "children": [
          {"type": "shape", "path": "M0 0 H320 V240 H0 Z", "fill": "#808080"}]},
        "PartVideo": {"type": "clip", "children": [
          {"name": "mcVideoHolder", "symbol": "Area", "x": 200, "y": 100},
          {"name": "mcSub", "symbol": "Btn", "x": 200, "y": 400}]}}})");
    const fs::path video = course / "U01A01/U01A01_Video_0.flv";
    if (!fs::exists(video))
      fs::copy_file(fs::path(OVAN_SOURCE_DIR) / "tests/runtime/fixtures/colours.flv", video);
    return (course / "U01A01/U01A01.ovm").string();
  }
  std::string common() {
    return "--headless --virtual-clock --run-for 100 --storage " + (dir / "storage").string();
  }
  fs::path dir;
};

TEST_F(PlayerTest, RunsOneModuleHeadlessAndWritesItsScreenshot) {
  auto module = write("Red.ovm", R"({"version":1,"class":"cModule","root":"Main","symbols":{
    "Main":{"type":"clip","children":[
      {"type":"shape","path":"M0 0 H1024 V768 H0 Z","fill":"#ff0000"}]}}})");
  auto shot = (dir / "shot.png").string();
  Outcome r = ovan("--module " + module + " " + common() + " --screenshot " + shot);
  ASSERT_EQ(r.status, 0) << r.output;
  auto image = Screenshot::read(shot);
  ASSERT_GT(image.width, 0) << "no screenshot";
  EXPECT_EQ(image.at(image.width / 2, image.height / 2) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(PlayerTest, AWrongModuleOrAMissingCourseEndsWithAClearMessage) {
  auto bad = write("Bad.ovm", R"({"version":1,"root":"Main","symbols":{"Main":{"type":"clip",
    "children":[{"symbol":"Nope"}]}}})");
  Outcome r = ovan("--module " + bad + " " + common());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("/symbols/Main/children/0/symbol"), std::string::npos) << r.output;

  r = ovan("--course " + (dir / "none").string() + " " + common());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("the course is not built yet"), std::string::npos) << r.output;

  r = ovan("--no-such-flag " + common());
  EXPECT_NE(r.status, 0);
}

TEST_F(PlayerTest, ABadScreenSizeIsRefused) {
  auto module = write("Red.ovm", R"({"version":1,"class":"cModule","root":"Main","symbols":{
    "Main":{"type":"clip","children":[]}}})");
  for (const char* bad : {"0x0", "foo", "800x", "-800x600", "99999x600"}) {
    Outcome r = ovan("--module " + module + " " + common() + " --screen " + bad);
    EXPECT_EQ(r.status, 1) << bad;
    EXPECT_NE(r.output.find("setting screen"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("1024x768"), std::string::npos) << r.output;
  }
}

// An activity run on its own from the course's folder: its video part loads the course's
// "VideoPlayer", beside the activity's folder, and plays its video of solid colours (red for its
// first half second, then green, blue and white) in the part's video area.
TEST_F(PlayerTest, AnActivityOfACourseFindsTheCoursesVideoPlayer) {
  const auto shot = (dir / "shot.png").string();
  Outcome r =
      ovan("--module " + videoCourse() + " " + common() + " --run-for 300 --screenshot " + shot);
  ASSERT_EQ(r.status, 0) << r.output;
  auto image = Screenshot::read(shot);
  ASSERT_GT(image.width, 0) << "no screenshot";
  const std::uint32_t p = image.at(image.width * 360 / 1024, image.height * 220 / 768);
  EXPECT_GT((p >> 16) & 255, 200u) << std::hex << p;
  EXPECT_LT((p >> 8) & 255, 60u) << std::hex << p;
  EXPECT_LT(p & 255, 60u) << std::hex << p;
}

// The same activity in a window on an X server of its own, on the real clock: the video's
// picture, whichever of its colours it has come to, stands in the part's grey area.
TEST_F(PlayerTest, AVideoPartPlaysInAWindow) {
  if (!fs::exists("/usr/bin/xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  const auto shot = (dir / "window.png").string();
  Outcome r =
      shell("xvfb-run -a -s '-screen 0 1024x768x24' env SDL_AUDIODRIVER=dummy " +
            std::string(OVAN_BINARY) + " --module " + videoCourse() +
            " --window --screen 1024x768 --run-for 1200 --settings " + write("settings.ini", "") +
            " --storage " + (dir / "storage").string() + " --screenshot " + shot);
  ASSERT_EQ(r.status, 0) << r.output;
  auto image = Screenshot::read(shot);
  ASSERT_EQ(image.width, 1024) << "no screenshot of the window";
  const std::uint32_t p = image.at(360, 220);
  const unsigned red = (p >> 16) & 255, green = (p >> 8) & 255, blue = p & 255;
  EXPECT_GT(std::max({red, green, blue}), 200u)
      << "neither the grey area nor black: " << std::hex << p;
}

// Without a display SDL would open its invisible window and the program would wait for ever.
TEST_F(PlayerTest, WithoutADisplayTheWindowSaysSoAndEnds) {
  auto module = write("Red.ovm", R"({"version":1,"class":"cModule","root":"Main","symbols":{
    "Main":{"type":"clip","children":[]}}})");
  const std::string storage = " --storage " + (dir / "storage").string();
  for (const char* how : {"", "--window", "SDL_VIDEODRIVER=offscreen"}) {
    std::string env = std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") +
                      (std::string(how).find('=') != std::string::npos ? how : "");
    std::string flag = std::string(how).find('=') == std::string::npos ? how : "";
    std::string cmd = env + " " + OVAN_BINARY + " --module " + module + " " + flag + storage +
                      " --run-for 100 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    std::string out;
    std::array<char, 4096> buf;
    while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    int st = pclose(p);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) != 0) << how << ": " << out;
    EXPECT_NE(out.find("--headless"), std::string::npos) << how << ": " << out;
  }
}

}  // namespace

namespace {

// Each script of the repository says what it does on --help, and does nothing else: the demo's
// screenshots of an earlier run stay.
TEST(Scripts, EveryScriptAnswersHelpAndDoesNothingElse) {
  const fs::path root = OVAN_SOURCE_DIR;
  const fs::path shot = root / "build" / "release" / "demo" / "kept-by-help-test.png";
  std::error_code ec;
  fs::create_directories(shot.parent_path(), ec);
  std::ofstream(shot) << "x";
  for (const char* script : {"scripts/play", "scripts/setup", "scripts/test",
                             "scripts/check-format", "bench/player/run", "bench/video/run"}) {
    for (const char* flag : {"--help", "-h"}) {
      std::string cmd = (root / script).string() + " " + flag + " 2>&1";
      FILE* p = popen(cmd.c_str(), "r");
      ASSERT_TRUE(p);
      std::string out;
      std::array<char, 4096> buf;
      while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
      int st = pclose(p);
      EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << script << ": " << out;
      EXPECT_EQ(out.rfind("usage: ", 0), 0u) << script << ": " << out;
    }
  }
  EXPECT_TRUE(fs::exists(shot));
  fs::remove(shot, ec);
}

}  // namespace
