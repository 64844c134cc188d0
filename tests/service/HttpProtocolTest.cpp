// What the service's HTTP server does with requests that the player's client seldom sends but
// another client may: several in one write, a wait for "100 Continue", HTTP/1.0, a garbled head,
// and the end of a connection after its hundredth request.
#include "RawConnection.h"
#include "RunningService.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

class HttpProtocolTest : public testing::Test {
 protected:
  RunningService service;
  // vExtraHead must bring its own CRLF on each line, since the blank line that ends the head
  // follows it directly.
  static std::string versionRequest(const std::string& vExtraHead = "",
                                    const std::string& vVersion = "HTTP/1.1") {
    // RetrieveAppVersion checks no token; its envelope needs only well-formed fields.
    const std::string body = "xNow=1700001000&xToken=0&parent_id=0&Command=RetrieveAppVersion";
    return "POST /webService/default/index " + vVersion +
           "\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
           "Content-Length: " +
           std::to_string(body.size()) + "\r\n" + vExtraHead + "\r\n" + body;
  }
  static bool isVersion(const std::string& vAnswer) {
    // With position 0, rfind can match only at the very start, which makes it a prefix test.
    return vAnswer.rfind("HTTP/1.1 200", 0) == 0 &&
           vAnswer.find(R"("version":"1.4.0")") != std::string::npos;
  }
};

TEST_F(HttpProtocolTest, RequestsSentTogetherAreAnsweredInTurn) {
  RawConnection c(service.port());
  // The request in the middle is answered 404, so answers given out of turn would show.
  ASSERT_TRUE(c.send(versionRequest() + RawConnection::smallRequest() + versionRequest()));
  EXPECT_TRUE(isVersion(c.answer(10s)));
  EXPECT_EQ(c.answer(10s).rfind("HTTP/1.1 404", 0), 0u);
  EXPECT_TRUE(isVersion(c.answer(10s)));
}

TEST_F(HttpProtocolTest, AClientThatExpectsContinueHearsItBeforeItSendsTheBody) {
  RawConnection c(service.port());
  std::string request = versionRequest("Expect: 100-continue\r\n");
  // The 4 takes in the blank line, so the first part ends exactly where the body begins.
  auto head = request.find("\r\n\r\n") + 4;
  ASSERT_TRUE(c.send(request.substr(0, head)));
  // The whole text is compared: nothing of the final answer may come before the body was sent.
  EXPECT_EQ(c.answer(10s), "HTTP/1.1 100 Continue\r\n\r\n");
  ASSERT_TRUE(c.send(request.substr(head)));
  EXPECT_TRUE(isVersion(c.answer(10s)));
}

TEST_F(HttpProtocolTest, AnHttp10RequestIsAnsweredAndTheConnectionClosed) {
  RawConnection c(service.port());
  ASSERT_TRUE(c.send(versionRequest("", "HTTP/1.0")));
  std::string answer = c.answer(10s);
  // The status line says HTTP/1.1 even to a 1.0 client, as isVersion requires.
  EXPECT_TRUE(isVersion(answer)) << answer;
  EXPECT_NE(answer.find("Connection: close"), std::string::npos);
  EXPECT_TRUE(c.closedWithin(10s));
}

TEST_F(HttpProtocolTest, AGarbledHeadIsRefusedAndTheConnectionClosed) {
  RawConnection c(service.port());
  // With a length that is no number, the server cannot tell where the next request would begin, so
  // the connection cannot be used again.
  ASSERT_TRUE(c.send("POST /webService/default/index HTTP/1.1\r\nContent-Length: x\r\n\r\n"));
  EXPECT_EQ(c.answer(10s).rfind("HTTP/1.1 400", 0), 0u);
  EXPECT_TRUE(c.closedWithin(10s));
}

TEST_F(HttpProtocolTest, AConnectionEndsAfterItsHundredthRequest) {
  RawConnection c(service.port());
  for (int i = 1; i <= 100; ++i) {
    ASSERT_TRUE(c.send(RawConnection::smallRequest())) << i;
    std::string answer = c.answer(10s);
    ASSERT_EQ(answer.rfind("HTTP/1.1 404", 0), 0u) << i;
    // Compared as truth values, so a "Connection: close" on requests 1 to 99 fails just as its
    // absence on the 100th does.
    EXPECT_EQ(answer.find("Connection: close") != std::string::npos, i == 100) << i;
  }
  EXPECT_TRUE(c.closedWithin(10s));
}

}  // namespace
