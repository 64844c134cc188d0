// Blocking sockets with poll for every wait, each wait bounded.
#include "RawConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace {

using Steady = std::chrono::steady_clock;

// Stops at zero because poll takes a negative timeout as a wait without end; once the deadline has
// passed, poll only looks at what is ready and returns at once.
int remaining(Steady::time_point vEnd) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(vEnd - Steady::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

RawConnection::RawConnection(int vPort, const std::string& vSource) {
  mFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (mFd < 0) throw std::runtime_error("no socket");
  sockaddr_in from{};
  from.sin_family = AF_INET;
  inet_pton(AF_INET, vSource.c_str(), &from.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(vPort));
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  // The bind must come first, so that the connection leaves from vSource; the port in from stays
  // 0, which lets the kernel pick a free one. A constructor that throws gets no destructor call,
  // hence the close by hand on failure.
  if (::bind(mFd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      ::connect(mFd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(mFd);
    throw std::runtime_error("cannot connect from " + vSource);
  }
}

RawConnection::~RawConnection() {
  if (mFd >= 0) ::close(mFd);
}

// Leaves -1 behind, which the destructor skips, so the descriptor is closed once.
RawConnection::RawConnection(RawConnection&& vOther) noexcept
    : mFd(std::exchange(vOther.mFd, -1)), mReceived(std::move(vOther.mReceived)) {}

bool RawConnection::send(const std::string& vText) {
  for (std::size_t sent = 0; sent < vText.size();) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; the SIGPIPE raised
    // otherwise would end the test process. One call may take only part of the text, hence the
    // loop.
    ssize_t n = ::send(mFd, vText.data() + sent, vText.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// One deadline covers all the polls, so an answer that trickles in cannot stretch the wait. Bytes
// past the first answer stay in mReceived for the next call.
std::string RawConnection::answer(std::chrono::milliseconds vWait) {
  auto end = Steady::now() + vWait;
  for (;;) {
    auto head = mReceived.find("\r\n\r\n");
    if (head != std::string::npos) {
      std::size_t length = 0;
      auto at = mReceived.find("Content-Length: ");
      // A match after the blank line belongs to the body and is ignored; without the header the
      // length stays 0 and the answer ends with its head.
      if (at != std::string::npos && at < head)
        length = std::strtoull(mReceived.c_str() + at + 16, nullptr, 10);
      // The 4 is the blank line's own bytes: with head at 50 and a length of 10, the answer is
      // whole at 64 bytes.
      if (mReceived.size() >= head + 4 + length) {
        std::string whole = mReceived.substr(0, head + 4 + length);
        mReceived.erase(0, whole.size());
        return whole;
      }
    }
    pollfd p{mFd, POLLIN, 0};
    if (::poll(&p, 1, remaining(end)) <= 0) return "";
    char buffer[16384];
    ssize_t n = ::recv(mFd, buffer, sizeof buffer, 0);
    if (n <= 0) return "";
    mReceived.append(buffer, static_cast<std::size_t>(n));
  }
}

bool RawConnection::closedWithin(std::chrono::milliseconds vWait) {
  auto end = Steady::now() + vWait;
  for (;;) {
    pollfd p{mFd, POLLIN, 0};
    if (::poll(&p, 1, remaining(end)) <= 0) return false;
    char buffer[16384];
    ssize_t n = ::recv(mFd, buffer, sizeof buffer, 0);
    // A reset counts as closed just as an orderly end does; other errors say nothing about the
    // service closing.
    if (n == 0 || (n < 0 && errno == ECONNRESET)) return true;
    if (n < 0) return false;
  }
}

std::string RawConnection::smallRequest() {
  return "GET /ovanmedia/none.flv HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}
