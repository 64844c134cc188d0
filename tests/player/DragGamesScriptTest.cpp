// The shipped drag games' script: the player headless on the sample course against a real
// ovan-service on loopback, for a child whose progress the service already holds.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "LoopbackService.h"
#include "ServiceClient.h"

namespace fs = std::filesystem;

namespace {

const fs::path kScript = fs::path(OVAN_SOURCE_DIR) / "docs" / "drag-games.script";

// The account the script signs in to; its one child is "Kim".
const std::string kEmail = "drag.games@example.com";
const std::string kPassword = "secret123";

// The games the script plays, one of each drag class, each the fourth activity of its unit, and
// the result each leaves: the scored ones with every answer right at the first try.
struct Played {
  const char* guid;
  int hasScore;
  int star;
};
constexpr Played kPlayed[] = {
    {"LVL01_U02A04", 1, 3},  // the match game
    {"LVL01_U03A04", 0, 0},  // make a book
    {"LVL01_U04A04", 0, 0},  // the matching game
    {"LVL02_U05A04", 1, 3},  // find and match
};

bool played(const std::string& vGuid) {
  for (const auto& p : kPlayed)
    if (vGuid == p.guid) return true;
  return false;
}

// The child has played every activity of units 1 to 4 but the drag games, as a child who left
// them for later: unit 2 is the one reached, and each game played opens the unit of the next.
void giveProgress(ServiceClient& vClient, std::int64_t vChild) {
  nlohmann::json list = nlohmann::json::array();
  for (int i = 0; i < 16; ++i) {
    std::string guid = ServiceClient::activityId(i);
    if (played(guid)) continue;
    list.push_back({{"guid", guid},
                    {"has_score", 1},
                    {"percent", 0},
                    {"timestamp", "2026-12-01 09:00:00"},
                    {"star", 2}});
  }
  ASSERT_EQ(vClient.resultSync(vChild, list)["status"], "success");
  auto access = vClient.call(
      "UpdateGameAccessData",
      {{"child_id", std::to_string(vChild)}, {"data", R"({"access_level":1,"access_unit":2})"}});
  ASSERT_EQ(access["status"], "success") << access.dump();
}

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

// Width and height from a PNG file's header, {0, 0} for anything else.
std::pair<int, int> pngSize(const fs::path& vFile) {
  std::array<unsigned char, 24> head{};
  std::ifstream in(vFile, std::ios::binary);
  in.read(reinterpret_cast<char*>(head.data()), head.size());
  static const unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (!in || !std::equal(std::begin(kSignature), std::end(kSignature), head.begin())) return {};
  auto number = [&](int at) {
    return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3];
  };
  return {number(16), number(20)};
}

TEST(DragGamesScriptTest, PlaysOneOfEachDragGameFromTheMapToItsResult) {
  LoopbackService service;
  ServiceClient client(service.port());
  std::int64_t child = client.newParentWithChild(kEmail, kPassword);
  giveProgress(client, child);
  if (HasFatalFailure()) return;

  fs::path dir = fs::temp_directory_path() / ("ovan-drag-games-" + std::to_string(getpid()));
  fs::create_directories(dir);
  // No settings of the user's own reach the run.
  std::ofstream(dir / "settings.ini").flush();
  std::string cmd = "cd '" + dir.string() + "' && '" + OVAN_BINARY +
                    "' --settings settings.ini --course '" + OVAN_SAMPLE_COURSE + "' --storage '" +
                    (dir / "storage").string() + "' --home '" + (dir / "home").string() +
                    "' --headless --virtual-clock --endpoint '" + service.endpoint() +
                    "' --script '" + kScript.string() + "' 2>&1";
  std::string output;
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_TRUE(p);
  std::array<char, 4096> buf;
  while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) output.append(buf.data(), n);
  int status = pclose(p);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;

  auto shots = screenshotsOf(kScript);
  EXPECT_GE(shots.size(), 6u);
  for (const auto& name : shots) EXPECT_EQ(pngSize(dir / name), std::make_pair(1024, 768)) << name;

  // Each game reached its result: the menu sent it to the service, and the progress moved on
  // with every unit the games completed.
  auto results = client.resultSync(child, 0);
  ASSERT_EQ(results["status"], "success") << results.dump();
  for (const auto& game : kPlayed) {
    SCOPED_TRACE(game.guid);
    const nlohmann::json* entry = nullptr;
    for (const auto& e : results["result"])
      if (e["guid"] == game.guid) entry = &e;
    ASSERT_TRUE(entry);
    EXPECT_EQ((*entry)["has_score"], game.hasScore);
    EXPECT_EQ((*entry)["star"], game.star);
  }
  EXPECT_EQ(results["result"].size(), 17u);
  auto access = client.call("RetrieveGameAccessData", {{"child_id", std::to_string(child)}});
  EXPECT_EQ(access["result"]["access_unit"], 5) << access.dump();
  EXPECT_EQ(access["result"]["access_level"], 2) << access.dump();
  fs::remove_all(dir);
}

}  // namespace
