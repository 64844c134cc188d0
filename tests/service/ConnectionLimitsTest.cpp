// Clients that hold connections idle, keep them alive, send their request a line at a time or
// crowd in from one address: another client is still answered at once, and the limits close
// what they must within their time. The limits are set short, and every wait is bounded.
#include "RawConnection.h"
#include "RunningService.h"
#include "ServiceClient.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <vector>

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

namespace {

class ConnectionLimitsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A thousand clients and their thousand connections in the service live in this process.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
      files.rlim_cur = files.rlim_max;
      ::setrlimit(RLIMIT_NOFILE, &files);
    }
  }

  static RunningService crowdedService(std::chrono::milliseconds vRequestTime = 60s) {
    return RunningService("", 1 << 20, [vRequestTime](ServiceSettings& s) {
      s.maxConnections = 5000;
      s.connectionsPerAddress = 5000;
      s.keepAliveTime = 60s;
      s.requestTime = vRequestTime;
      s.loops = 2;
    });
  }

  // A starved client waits for a connection thread: 30 s or for ever. One that is served waits
  // for its turn alone, a few milliseconds; the bound leaves room for a loaded machine under the
  // sanitizers, and the figure itself is the service benchmark's.
  static constexpr std::chrono::milliseconds kServed{2000};

  // How long a new client waits for its answer to a command.
  static std::chrono::milliseconds answerTime(RunningService& vService) {
    auto start = Steady::now();
    auto answer = ServiceClient(vService.port(), vService.clock()).call("RetrieveAppVersion");
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - start);
    EXPECT_EQ(answer["status"], "success") << answer.dump();
    return took;
  }
};

TEST_F(ConnectionLimitsTest, AThousandIdleConnectionsDelayNoOtherClient) {
  RunningService service = crowdedService();
  std::vector<RawConnection> idle;
  for (int i = 0; i < 1000; ++i) idle.emplace_back(service.port());
  EXPECT_LT(answerTime(service), kServed);
  // The idle connections are still served.
  ASSERT_TRUE(idle.front().send(RawConnection::smallRequest()));
  EXPECT_EQ(idle.front().answer(10s).rfind("HTTP/1.1 404", 0), 0u);
}

TEST_F(ConnectionLimitsTest, AThousandKeepAliveClientsDelayNoOtherClient) {
  RunningService service = crowdedService();
  std::vector<RawConnection> clients;
  for (int i = 0; i < 1000; ++i) {
    clients.emplace_back(service.port());
    ASSERT_TRUE(clients.back().send(RawConnection::smallRequest()));
    ASSERT_NE(clients.back().answer(10s), "") << i;
  }
  // Every one of them has its next request in the service while the new client asks.
  for (auto& c : clients) ASSERT_TRUE(c.send(RawConnection::smallRequest()));
  EXPECT_LT(answerTime(service), kServed);
  for (auto& c : clients) EXPECT_EQ(c.answer(10s).rfind("HTTP/1.1 404", 0), 0u);
}

TEST_F(ConnectionLimitsTest, AHundredSlowClientsDelayNoOtherClient) {
  RunningService service = crowdedService();
  std::vector<RawConnection> slow;
  for (int i = 0; i < 100; ++i) {
    slow.emplace_back(service.port());
    ASSERT_TRUE(slow.back().send("POST /webService/default/index HTTP/1.1\r\n"));
  }
  // Each round every slow client sends one more header line, as they would every few seconds.
  for (int round = 0; round < 3; ++round) {
    for (auto& c : slow) ASSERT_TRUE(c.send("X-Line-" + std::to_string(round) + ": slow\r\n"));
    EXPECT_LT(answerTime(service), kServed) << "round " << round;
  }
}

TEST_F(ConnectionLimitsTest, AHeadThatNeverEndsIsClosedWithinTheRequestTime) {
  constexpr auto kLimit = 300ms;
  RunningService service = crowdedService(kLimit);
  RawConnection slow(service.port());
  auto start = Steady::now();
  ASSERT_TRUE(slow.send("POST /webService/default/index HTTP/1.1\r\n"));
  // A line every 20 ms keeps the connection busy, but does not buy it more time.
  bool closed = false;
  for (int line = 0; line < 100 && !closed; ++line) {
    closed = slow.closedWithin(20ms);
    if (!closed) slow.send("X-Line-" + std::to_string(line) + ": slow\r\n");
  }
  auto took = Steady::now() - start;
  ASSERT_TRUE(closed);
  EXPECT_GE(took, kLimit);
  EXPECT_LT(took, kLimit + 500ms);
}

TEST_F(ConnectionLimitsTest, IdleConnectionsGoSoonerWhenManyAreOpen) {
  // Ten connections at most: from the sixth on, an idle one may wait a tenth of a second.
  RunningService service("", 1 << 20, [](ServiceSettings& s) {
    s.maxConnections = 10;
    s.keepAliveTime = 1s;
  });
  std::vector<RawConnection> idle;
  for (int i = 0; i < 6; ++i) idle.emplace_back(service.port());
  // The first to go leaves five, and the others may wait their second again.
  bool oneClosed = false;
  for (auto end = Steady::now() + 800ms; !oneClosed && Steady::now() < end;)
    for (auto& c : idle) oneClosed = oneClosed || c.closedWithin(5ms);
  EXPECT_TRUE(oneClosed);
}

TEST_F(ConnectionLimitsTest, ConnectionsAreLimitedPerAddressAndInTotal) {
  RunningService service("", 1 << 20, [](ServiceSettings& s) {
    s.maxConnections = 5;
    s.connectionsPerAddress = 3;
  });
  auto served = [](RawConnection& c) {
    return c.send(RawConnection::smallRequest()) && c.answer(10s).rfind("HTTP/1.1 404", 0) == 0;
  };
  std::vector<RawConnection> open;
  for (int i = 0; i < 3; ++i) {
    open.emplace_back(service.port(), "127.0.0.7");
    EXPECT_TRUE(served(open.back())) << i;
  }
  RawConnection fourth(service.port(), "127.0.0.7");
  EXPECT_TRUE(fourth.closedWithin(5s));
  for (int i = 0; i < 2; ++i) {
    open.emplace_back(service.port(), "127.0.0.8");
    EXPECT_TRUE(served(open.back())) << i;
  }
  RawConnection sixth(service.port(), "127.0.0.9");
  EXPECT_TRUE(sixth.closedWithin(5s));
  // A place that comes free is taken again, once the service has seen the connection go.
  open.pop_back();
  bool taken = false;
  for (auto end = Steady::now() + 5s; !taken && Steady::now() < end;) {
    RawConnection again(service.port(), "127.0.0.9");
    taken = served(again);
  }
  EXPECT_TRUE(taken);
}

}  // namespace
