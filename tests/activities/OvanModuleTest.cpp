// An author trying one activity module with the ovan program: headless on the virtual clock, a
// script that answers, opens the in-activity menu and leaves.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "FindScene.h"

namespace fs = std::filesystem;

namespace {

// Runs the program through the shell with its error output folded into the returned text, so a
// failed run can be read in the test's message. The status is the exit code, or -1 when the pipe
// can't be opened or the process did not end by exiting.
std::pair<int, std::string> ovan(const std::string& vArgs) {
  std::string cmd = std::string(OVAN_BINARY) + " " + vArgs + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {-1, ""};
  std::string out;
  std::array<char, 4096> buf;
  while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  // pclose waits for the process and gives its status, so it comes after the pipe has been read to
  // its end.
  int st = pclose(p);
  return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

TEST(OvanModule, RunsAFindModuleOnItsOwnToItsResult) {
  // The process id keeps runs going on at the same time out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("ovan-find-" + std::to_string(getpid()));
  fs::create_directories(dir / "U01A01");
  std::ifstream in(std::string(OVAN_TEST_DATA) + "/fixtures/find.ovm");
  std::stringstream text;
  text << in.rdbuf();
  Json module = Json::parse(text.str());
  module["symbols"]["Main"]["children"].array().push_back(
      Json::parse(R"({"name":"mcPart_0_Check3","symbol":"PartCheck3"})"));
  // The unnamed stream closes at the end of this statement, so the module is whole on disk before
  // the program reads it. The script below is written the same way.
  std::ofstream(dir / "U01A01" / "U01A01.ovm") << module.dump();
  TestDriver::writeWav((dir / "U01A01" / "question.wav").string(), 300);
  TestDriver::writeWav((dir / "U01A01" / "feedback.wav").string(), 200);
  std::ofstream(dir / "answer.script") << R"(# two questions, one try each, then leave
wait-for state Idle 5000
click mcPart_0_Check3/rbOption_a
wait-for state Idle 5000
click mcPart_0_Check3/rbOption_a
wait-for state Result 5000
wait 1000
expect element mcMessages/mcMessage
click cbMenu
expect element pbQuit
click pbQuit
)";
  auto [status, output] =
      ovan("--module " + (dir / "U01A01" / "U01A01.ovm").string() +
           " --headless --virtual-clock --script " + (dir / "answer.script").string() +
           " --storage " + (dir / "storage").string());
  EXPECT_EQ(status, 0) << output;
  fs::remove_all(dir);
}

}  // namespace
