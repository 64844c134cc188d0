// The program's start: it refuses a port another service holds, a SQLite file another service
// uses and a media folder that is not there, with a message that says which, instead of starting
// half right.
#include "RunningService.h"
#include "ServiceClient.h"
#include "ServiceProcess.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>

namespace {

// Starts real service processes and checks how they end. argsIn gives each start an empty settings
// file and a data folder path inside the test's own folder, then the arguments under test. A
// refusal shows as listened being false, a normal exit with a nonzero status, and output that
// names what was wrong; WIFEXITED has to hold before WEXITSTATUS means anything. The last case
// keeps its process running and talks to it through a client.
std::vector<std::string> argsIn(const TempFolder& vFolder, std::vector<std::string> vMore) {
  std::ofstream(vFolder.path() / "service.ini").flush();
  std::vector<std::string> args = {"--settings", (vFolder.path() / "service.ini").string(),
                                   "--data-dir", (vFolder.path() / "data").string()};
  args.insert(args.end(), vMore.begin(), vMore.end());
  return args;
}

TEST(StartUpTest, APortInUseIsRefused) {
  RunningService first;
  TempFolder folder;
  // The first service is still running here and holds the port this start asks for.
  auto second = ServiceProcess::start(
      argsIn(folder, {"--listen", "127.0.0.1:" + std::to_string(first.port())}));
  EXPECT_FALSE(second.listened) << second.output;
  ASSERT_TRUE(WIFEXITED(second.status));
  EXPECT_NE(WEXITSTATUS(second.status), 0);
  EXPECT_NE(
      second.output.find("127.0.0.1:" + std::to_string(first.port()) + ": the port is in use"),
      std::string::npos)
      << second.output;
}

// The families, used tokens and failed sign-ins of a SQLite file's service live in its memory:
// a second one on the file would take a password the first has seen changed.
TEST(StartUpTest, ASqliteFileInUseByAnotherServiceIsRefused) {
  TempFolder folder;
  // In a folder that is not there yet: the service makes it.
  std::string db = (folder.path() / "new" / "shared.db").string();
  {
    // The first service lives only inside this block, so the start after it finds the same file
    // free again.
    RunningService first("sqlite:" + db);
    // Port 0 lets the system pick a free port, so a refusal here cannot come from a port clash.
    auto second = ServiceProcess::start(argsIn(folder, {"--port", "0", "--db", "sqlite:" + db}));
    EXPECT_FALSE(second.listened) << second.output;
    ASSERT_TRUE(WIFEXITED(second.status));
    EXPECT_NE(WEXITSTATUS(second.status), 0);
    EXPECT_NE(second.output.find(db + ": the database is in use by another ovan-service"),
              std::string::npos)
        << second.output;
  }
  auto after = ServiceProcess::start(argsIn(folder, {"--port", "0", "--db", "sqlite:" + db}));
  EXPECT_TRUE(after.listened) << after.output;
}

TEST(StartUpTest, AMediaFolderThatIsNotThereIsRefused) {
  TempFolder folder;
  std::ofstream(folder.path() / "file.flv") << "not a folder";
  // A path can fail to be a folder in two ways: nothing is there, or a plain file is. Both must
  // give the same message.
  for (const auto& media : {folder.path() / "missing", folder.path() / "file.flv"}) {
    auto r = ServiceProcess::start(argsIn(folder, {"--port", "0", "--media", media.string()}));
    EXPECT_FALSE(r.listened) << r.output;
    ASSERT_TRUE(WIFEXITED(r.status));
    EXPECT_EQ(WEXITSTATUS(r.status), 2);
    EXPECT_NE(r.output.find("setting media: " + media.string() + " is not a folder"),
              std::string::npos)
        << r.output;
  }
  auto good = ServiceProcess::start(argsIn(folder, {"--port", "0", "--media", folder.path()}));
  EXPECT_TRUE(good.listened) << good.output;
}

TEST(StartUpTest, ACourseDescriptionThatCannotBeReadIsRefused) {
  TempFolder folder;
  std::ofstream(folder.path() / "broken.json") << "{";
  auto r = ServiceProcess::start(
      argsIn(folder, {"--port", "0", "--course", (folder.path() / "broken.json").string()}));
  EXPECT_FALSE(r.listened) << r.output;
  ASSERT_TRUE(WIFEXITED(r.status));
  EXPECT_NE(WEXITSTATUS(r.status), 0);
  EXPECT_NE(r.output.find("broken.json: not valid JSON"), std::string::npos) << r.output;
  // The refusal comes before the data folder is made, so a failed start leaves none behind.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "data"));
}

TEST(StartUpTest, TheCourseSettingNamesTheActivitiesWhoseResultsAreKept) {
  TempFolder folder;
  // One level with two units, each with a single activity. LVL01_U02A01 is therefore in the
  // course, while LVL01_U01A02 would be a second activity in a unit that has one.
  std::ofstream(folder.path() / "small.json")
      << R"({"levels": [{"units": [{"kinds": ["a"]}, {"kinds": ["a"]}]}]})";
  ServiceProcess process(
      argsIn(folder, {"--port", "0", "--course", (folder.path() / "small.json").string()}));
  ServiceClient client(process.port());
  std::int64_t child = client.newParentWithChild("sc@example.org", "password1");
  auto entry = [](const char* vGuid) {
    return nlohmann::json{{"guid", vGuid},
                          {"has_score", 1},
                          {"percent", 50},
                          {"timestamp", "2024-03-01 10:00:00"},
                          {"star", 2}};
  };
  auto answer = client.resultSync(
      child, nlohmann::json::array({entry("LVL01_U02A01"), entry("LVL01_U01A02")}));
  // The unknown activity is dropped without failing the request, and the known one comes back as
  // sent.
  EXPECT_EQ(answer["result"], nlohmann::json::array({entry("LVL01_U02A01")})) << answer.dump();
}

}  // namespace
