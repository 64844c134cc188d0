// The request log: lines written from many threads at once come out whole, each thread's in its
// order, and none is lost when the service stops.
#include "RequestLog.h"
#include "TempFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <thread>
#include <vector>

namespace {

TEST(RequestLogTest, LinesFromManyThreadsComeOutWholeAndAllOfThemByTheStop) {
  TempFolder folder;
  auto path = folder.path() / "requests.log";
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  constexpr int kThreads = 8;
  constexpr int kLines = 1500;
  {
    RequestLog log(RequestLog::Format::Json, fd);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&log, t] {
        for (int i = 0; i < kLines; ++i)
          log.write("thread" + std::to_string(t) + "-" + std::to_string(i), "AccountSync", 200,
                    "success", 0, 0.001);
      });
    for (auto& t : threads) t.join();
  }
  ::close(fd);
  std::ifstream in(path);
  std::map<std::string, int> next;
  int lines = 0;
  for (std::string line; std::getline(in, line); ++lines) {
    auto record = nlohmann::json::parse(line);
    std::string id = record["request_id"];
    auto dash = id.find('-');
    EXPECT_EQ(std::stoi(id.substr(dash + 1)), next[id.substr(0, dash)]++) << line;
  }
  EXPECT_EQ(lines, kThreads * kLines);
}

TEST(RequestLogTest, ALogThatCannotBeWrittenHoldsNothingUp) {
  // A descriptor that takes no writes: every line is lost, and the stop does not wait.
  RequestLog log(RequestLog::Format::Text, -1);
  for (int i = 0; i < 100000; ++i) log.write("id", "AccountSync", 200, "success", 0, 0.001);
}

}  // namespace
