// The program itself: killed while clients write, it keeps every result it acknowledged; a
// SIGTERM ends it cleanly.
#include "ServiceClient.h"
#include "ServiceProcess.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <signal.h>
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

  process = std::make_unique<ServiceProcess>(args);
  for (const auto& writer : writers) {
    ServiceClient client(process->port());
    ASSERT_EQ(client.signIn(writer.email, "password1")["status"], "success");
    json stored = client.resultSync(writer.child, 0);
    ASSERT_EQ(stored["status"], "success") << stored.dump();
    std::set<std::string> guids;
    for (const auto& e : stored["result"]) guids.insert(e["guid"].get<std::string>());
    for (const auto& guid : writer.acknowledged) EXPECT_TRUE(guids.count(guid)) << guid;
  }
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
