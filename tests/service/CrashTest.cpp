// The program itself: killed while clients write, it keeps every result it acknowledged; a
// SIGTERM ends it cleanly.
#include "ServiceClient.h"
#include "ServiceProcess.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

using json = nlohmann::json;

namespace {

TEST(CrashTest, KillingTheServiceLosesNoAcknowledgedResult) {
  TempFolder folder;
  std::vector<std::string> args = {"--listen", "127.0.0.1:0", "--data-dir",
                                   (folder.path() / "data").string()};
  constexpr int kWriters = 4;
  struct Writer {
    std::string email;
    std::int64_t child = 0;
    std::set<std::string> acknowledged;
  };
  std::vector<Writer> writers(kWriters);
  auto process = std::make_unique<ServiceProcess>(args);
  for (int w = 0; w < kWriters; ++w) {
    writers[w].email = "writer" + std::to_string(w) + "@example.org";
    writers[w].child =
        ServiceClient(process->port()).newParentWithChild(writers[w].email, "password1");
  }

  std::mutex mutex;
  std::condition_variable progress;
  int total = 0;
  std::vector<std::thread> threads;
  for (auto& writer : writers)
    threads.emplace_back([&, port = process->port()] {
      ServiceClient client(port);
      client.signIn(writer.email, "password1");
      json list = json::array();
      // Each sync adds one of the course's 160 activities.
      for (int i = 0; i < 160; ++i) {
        std::string guid = ServiceClient::activityId(i);
        list.push_back({{"guid", guid},
                        {"has_score", 1},
                        {"percent", i},
                        {"timestamp", "2024-05-01 12:00:00"},
                        {"star", i % 4}});
        try {
          if (client.resultSync(writer.child, list)["status"] != "success") break;
        } catch (const std::exception&) {
          break;  // the service is gone
        }
        std::lock_guard lock(mutex);
        writer.acknowledged.insert(guid);
        ++total;
        progress.notify_all();
      }
    });
  {
    std::unique_lock lock(mutex);
    progress.wait(lock, [&] { return total >= 120; });
  }
  process->stop(SIGKILL);
  for (auto& t : threads) t.join();

  // The service starts again on the file. The results are read from the file itself: the writers
  // have used their parents' request times up to the end of the clock window, which a restart
  // does not give back, so their parents have no token until the clock moves on.
  process = std::make_unique<ServiceProcess>(args);
  process->stop(SIGTERM);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((folder.path() / "data" / "ovan-service.db").c_str(), &db), SQLITE_OK);
  for (const auto& writer : writers) {
    std::set<std::string> guids;
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db, "SELECT guid FROM results WHERE child_id = ?", -1, &stmt, nullptr),
        SQLITE_OK);
    sqlite3_bind_int64(stmt, 1, writer.child);
    while (sqlite3_step(stmt) == SQLITE_ROW)
      guids.insert(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    for (const auto& guid : writer.acknowledged) EXPECT_TRUE(guids.count(guid)) << guid;
  }
  sqlite3_close(db);
}

TEST(CrashTest, SigtermStopsTheServiceCleanly) {
  TempFolder folder;
  ServiceProcess process({"--port", "0", "--data-dir", (folder.path() / "data").string()});
  ServiceClient client(process.port());
  EXPECT_EQ(client.call("RetrieveAppVersion")["status"], "success");
  int status = process.stop(SIGTERM);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
