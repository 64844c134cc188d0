// HTTP through cSys on libcurl against a real server on loopback: a form post, a download with
// progress, and the failures that answer "-ERROR".
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "CurlHttp.h"
#include "TestDriver.h"
#include "cObject.h"

namespace {

// Sends requests through cSys to an httplib server on a thread of its own and checks which signals
// come back and with what data. The receiver logs each signal in order of arrival; until()
// alternates between waiting on curl and running a pass of the runtime until the awaited name is
// in that log. At the end the client is dropped first, then the server is stopped, and only then
// is its thread joined.
struct Receiver : cObject {
  std::vector<std::pair<std::string, Value>> heard;
  bool fOnSignal(cObject*, const std::string& vSignal, const Value& vData) override {
    heard.emplace_back(vSignal, vData);
    return true;
  }
  // Compares whole names, so a heard "Connect-ERROR" does not count as "Connect".
  bool has(const std::string& s) const {
    for (const auto& [n, _] : heard)
      if (n == s) return true;
    return false;
  }
};

class Http : public ::testing::Test {
 protected:
  void SetUp() override {
    server.Post("/echo", [](const httplib::Request& q, httplib::Response& r) {
      std::string out;
      for (const auto& [k, v] : q.params) out += k + "=" + v + ";";
      r.set_content(out, "text/plain");
    });
    server.Get("/big", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(std::string(5u << 20, 'x'), "text/plain");
    });
    server.Get("/file", [](const httplib::Request&, httplib::Response& r) {
      std::string body(300000, '\0');
      // The bytes run through all 256 values, zero included, so a body cut short at a zero byte
      // would show. Index 12345, checked later, holds 86415 mod 256 = 143.
      for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7);
      r.set_content(body, "application/octet-stream");
    });
    // Bound before the thread starts, so the port is known by the time url() is called.
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    auto http = std::make_unique<CurlHttp>();
    curl = http.get();
    driver.runtime().setHttp(std::move(http));
  }
  void TearDown() override {
    // The client's open connections go first, so that the server need not wait them out.
    driver.runtime().setHttp(nullptr);
    server.stop();
    thread.join();
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
  }
  // Runs the loop until vSignal arrives, waiting on the transfers (bounded).
  void until(const std::string& vSignal) {
    // If each wait takes its full 10 ms, 3000 turns give up after about 30 seconds.
    for (int i = 0; i < 3000 && !receiver.has(vSignal); ++i) {
      curl->wait(10);
      driver.runtime().pass();
    }
    // A failed assertion here leaves only this helper; the calling test goes on.
    ASSERT_TRUE(receiver.has(vSignal)) << vSignal;
  }
  const Value& data(const std::string& s) {
    for (const auto& [n, v] : receiver.heard)
      if (n == s) return v;
    static Value none;
    return none;
  }

  httplib::Server server;
  std::thread thread;
  int port = 0;
  TestDriver driver;
  CurlHttp* curl = nullptr;
  Receiver receiver;
};

// Unescaped, the & in the note would split off a field y, and the + in the email would arrive as a
// space.
TEST_F(Http, PostsFormFieldsEscaped) {
  cSys::fStartURLLoader(&receiver, "", "Connect", url("/echo"), false, "",
                        {{"Command", "SignIn"}, {"email", "a+b@c.d"}, {"note", "x=1&y=2 é"}});
  until("Connect");
  EXPECT_EQ(data("Connect").asText(), "Command=SignIn;email=a+b@c.d;note=x=1&y=2 é;");
}

TEST_F(Http, DownloadsBytesWithProgress) {
  cSys::fStartURLLoader(&receiver, "Progress", "Loaded", url("/file"), true, "", {});
  until("Loaded");
  const Bytes& b = data("Loaded").asBytes();
  ASSERT_EQ(b.size(), 300000u);
  EXPECT_EQ(b[12345], static_cast<std::uint8_t>(12345 * 7));
  std::vector<double> pct;
  for (const auto& [n, v] : receiver.heard)
    if (n == "Progress") pct.push_back(v.asNumber());
  ASSERT_FALSE(pct.empty());
  EXPECT_TRUE(std::is_sorted(pct.begin(), pct.end()));
  EXPECT_EQ(pct.back(), 100);
}

TEST_F(Http, FailuresAnswerError) {
  // A port that nobody listens on: bound for a moment and let go.
  int sock = socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed port lets the system pick a free one, getsockname tells which, and once the socket
  // is closed a connection there is refused.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  getsockname(sock, reinterpret_cast<sockaddr*>(&a), &len);
  int dead = ntohs(a.sin_port);
  close(sock);
  struct Case {
    std::string url;
    const char* why;
  } cases[] = {{"http://127.0.0.1:" + std::to_string(dead) + "/x", "refused"},
               {url("/big"), "a service answer over 1 MiB"},
               {url("/missing"), "HTTP 404"},
               {"file:///etc/passwd", "a scheme other than HTTP"}};
  for (const auto& c : cases) {
    // An error signal left from the case before would end the wait at once.
    receiver.heard.clear();
    cSys::fStartURLLoader(&receiver, "", "Connect", c.url, false, "", {{"a", "b"}});
    until("Connect-ERROR");
    EXPECT_FALSE(receiver.has("Connect")) << c.why;
  }
}

}  // namespace
