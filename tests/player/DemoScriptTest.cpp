// The shipped demo script, as CI plays it: the player headless on the sample course against a
// real ovan-service on loopback, ending with status 0 and every screenshot the script names, and
// a store that the next run starts from.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

#include "LoopbackService.h"
#include "Screenshot.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDemo = fs::path(OVAN_SOURCE_DIR) / "docs" / "demo.script";

// The files the script's "screenshot" steps write.
std::vector<std::string> screenshotsOf(const fs::path& vScript) {
  static const std::regex kStep(R"(^\s*screenshot\s+(\S+)\s*$)");
  std::vector<std::string> out;
  std::ifstream in(vScript);
  std::smatch m;
  for (std::string line; std::getline(in, line);)
    if (std::regex_match(line, m, kStep)) out.push_back(m[1]);
  return out;
}

TEST(DemoScriptTest, PlaysHeadlessAgainstTheServiceAndWritesEveryScreenshot) {
  LoopbackService service;
  fs::path dir = fs::temp_directory_path() / ("ovan-demo-" + std::to_string(getpid()));
  fs::create_directories(dir);
  // No settings of the user's own reach the run.
  std::ofstream(dir / "settings.ini").flush();
  // The exit status, or the output as well when the run failed.
  auto play = [&](const fs::path& vScript) {
    std::string cmd = "cd '" + dir.string() + "' && '" + OVAN_BINARY +
                      "' --settings settings.ini --course '" + OVAN_SAMPLE_COURSE +
                      "' --storage '" + (dir / "storage").string() + "' --home '" +
                      (dir / "home").string() + "' --headless --virtual-clock --endpoint '" +
                      service.endpoint() + "' --script '" + vScript.string() + "' 2>&1";
    std::string output;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return std::string("popen failed");
    std::array<char, 4096> buf;
    while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) output.append(buf.data(), n);
    int status = pclose(p);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::string("status 0") : output;
  };
  ASSERT_EQ(play(kDemo), "status 0");

  auto shots = screenshotsOf(kDemo);
  EXPECT_GE(shots.size(), 5u);
  for (const auto& name : shots) {
    auto image = Screenshot::read((dir / name).string());
    EXPECT_EQ(image.width, 1024) << name;
    EXPECT_EQ(image.height, 768) << name;
  }

  // The run ended with the store whole: the next one starts signed in, on the map with the stars.
  std::ofstream(dir / "again.script") << "wait-for element mcMap/mcStar_1_1\n"
                                         "wait-for state Idle\n"
                                         "expect element pbSignOut\n";
  EXPECT_EQ(play(dir / "again.script"), "status 0");
  fs::remove_all(dir);
}

}  // namespace
