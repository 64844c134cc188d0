// The player writes its window's full-screen choice back into the settings file: the key's line
// is replaced or added, every other line stays, and the file reads back as written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Settings.h"

namespace fs = std::filesystem;

namespace {

// Each test works in a folder of the temporary directory named after the process id, calls
// Settings::writeValue on a path there and compares the file's whole text with the expected one,
// so a lost comment, a moved line or a missing newline fails it. The table test also loads the
// written file through Settings, which ties the written form to what the reader accepts.
std::string readAll(const fs::path& vPath) {
  std::ifstream in(vPath);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("ovan-settings-" + std::to_string(getpid()));
    // Removed and not created: leftovers under a reused process id go, and the second test needs
    // the folder to be absent.
    fs::remove_all(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(SettingsFileTest, ReplacesOrAddsTheKeyAndKeepsEveryOtherLine) {
  struct Case {
    std::string before, after;
  };
  // In the first case the key's whole line is rewritten, so its trailing "# at start" goes with
  // the old 1, while the comment line "# mine" stays.
  const Case cases[] = {
      {"# mine\nendpoint = http://example.test/x\nfullscreen = 1  # at start\nscreen = 1280x800\n",
       "# mine\nendpoint = http://example.test/x\nfullscreen = 0\nscreen = 1280x800\n"},
      {"endpoint = http://example.test/x\n", "endpoint = http://example.test/x\nfullscreen = 0\n"},
      {"", "fullscreen = 0\n"},
  };
  for (const auto& c : cases) {
    fs::create_directories(dir);
    const fs::path file = dir / "settings.ini";
    std::ofstream(file) << c.before;
    Settings::writeValue(file.string(), "fullscreen", "0");
    EXPECT_EQ(readAll(file), c.after) << c.before;
    Settings s;
    s.loadFile(file.string());
    EXPECT_EQ(s.get("fullscreen"), "0");
    fs::remove_all(dir);
  }
}

TEST_F(SettingsFileTest, MakesTheFileAndItsFolderWhenThereIsNone) {
  const fs::path file = dir / "ovan" / "settings.ini";
  Settings::writeValue(file.string(), "fullscreen", "0");
  EXPECT_EQ(readAll(file), "fullscreen = 0\n");
  EXPECT_FALSE(fs::exists(dir / "ovan" / "settings.ini.new"));
}

}  // namespace
