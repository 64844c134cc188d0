// The proxy's thread: accept, read the request head, pass it on, copy the answer back until the
// server closes or the cut is reached. Every wait is bounded by poll so that the test can end it.
#include "CuttingProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace {

// Forwards connections on a thread of its own, so that a test can steer an answer while it is on
// its way. The constructor binds the listener before it starts the thread, so port() is known once
// the object exists. serve() hands each accepted client to relay(), which forwards one request and
// counts the answer's bytes, head included, against the cut and the hold. Those two and the stop
// flag are atomics shared with the test's thread; the mutex guards the request heads and pairs
// with the condition variable on which a held answer waits.
bool readable(int vFd, int vMs) {
  pollfd p{vFd, POLLIN, 0};
  return ::poll(&p, 1, vMs) > 0;
}

bool sendAll(int vFd, const char* vData, std::size_t vSize) {
  while (vSize > 0) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a closed
    // peer into an error; SIGPIPE would end the test process.
    ssize_t n = ::send(vFd, vData, vSize, MSG_NOSIGNAL);
    if (n <= 0) return false;
    vData += n;
    vSize -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

CuttingProxy::CuttingProxy(int vServerPort) : mServerPort(vServerPort) {
  mListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  // The port is still 0 here, so the kernel picks a free one and getsockname reads it back into a.
  if (::bind(mListener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(mListener, 8) != 0 ||
      ::getsockname(mListener, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    throw std::runtime_error("the proxy cannot listen");
  mPort = ntohs(a.sin_port);
  mThread = std::thread([this] { serve(); });
}

CuttingProxy::~CuttingProxy() {
  {
    // Set under the mutex so that relay() cannot check its condition, miss the notify and then
    // sleep on.
    std::lock_guard lock(mMutex);
    mStop = true;
  }
  mReleased.notify_all();
  mThread.join();
  ::close(mListener);
}

void CuttingProxy::release() {
  {
    std::lock_guard lock(mMutex);
    mHold = 0;
  }
  mReleased.notify_all();
}

std::vector<std::string> CuttingProxy::requests() {
  std::lock_guard lock(mMutex);
  return mRequests;
}

std::string CuttingProxy::header(const std::string& vHead, const std::string& vName) {
  std::size_t at = 0;
  // The first find skips the request line. In "GET / HTTP/1.1\r\nRange: bytes=5-\r\n" at becomes
  // 16 and colon 21, a name of 5 characters, and the value runs from 23 to the line's end.
  while ((at = vHead.find("\r\n", at)) != std::string::npos) {
    at += 2;
    std::size_t colon = vHead.find(':', at);
    std::size_t end = vHead.find("\r\n", at);
    if (colon == std::string::npos || end == std::string::npos || colon > end) continue;
    if (colon - at == vName.size() &&
        ::strncasecmp(vHead.c_str() + at, vName.c_str(), colon - at) == 0) {
      std::size_t v = vHead.find_first_not_of(' ', colon + 1);
      return vHead.substr(v, end - v);
    }
  }
  return "";
}

void CuttingProxy::serve() {
  while (!mStop) {
    if (!readable(mListener, 20)) continue;
    int client = ::accept4(mListener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    relay(client);
    ::close(client);
  }
}

void CuttingProxy::relay(int vClient) {
  // One request per connection: the head, with the connection closed after the answer.
  std::string head;
  char buf[64 * 1024];
  while (head.find("\r\n\r\n") == std::string::npos) {
    if (mStop || !readable(vClient, 5000)) return;
    ssize_t n = ::recv(vClient, buf, sizeof buf, 0);
    if (n <= 0) return;
    head.append(buf, static_cast<std::size_t>(n));
  }
  {
    std::lock_guard lock(mMutex);
    // The + 2 keeps the line end of the last header, without which header() would pass over that
    // line.
    mRequests.push_back(head.substr(0, head.find("\r\n\r\n") + 2));
  }
  // The server closes after its answer, which ends the relay.
  head.insert(head.find("\r\n") + 2, "Connection: close\r\n");
  int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(mServerPort));
  if (::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      !sendAll(server, head.data(), head.size())) {
    ::close(server);
    return;
  }
  // Read once per answer, so a new cut counts from the next connection; the hold is read again for
  // each block.
  const std::size_t cut = mCut;
  std::size_t passed = 0;
  while (!mStop) {
    if (!readable(server, 50)) continue;
    ssize_t n = ::recv(server, buf, sizeof buf, 0);
    if (n <= 0) break;
    std::size_t take = static_cast<std::size_t>(n);
    // With a cut of 1000, 900 bytes passed and 300 just read, 100 more go out and the connection
    // ends.
    if (cut > 0 && passed + take >= cut) {
      sendAll(vClient, buf, cut - passed);
      break;
    }
    const std::size_t hold = mHold;
    if (hold > 0 && passed < hold && passed + take >= hold) {
      // Up to the hold, then nothing more until the test releases the answer.
      const std::size_t first = hold - passed;
      if (!sendAll(vClient, buf, first)) break;
      // Set only after the bytes before the hold are sent, so a test that sees holding() knows
      // they have left the proxy.
      mHeld = true;
      {
        std::unique_lock lock(mMutex);
        mReleased.wait(lock, [this] { return mHold == 0 || mStop; });
      }
      mHeld = false;
      if (!sendAll(vClient, buf + first, take - first)) break;
      passed += take;
      continue;
    }
    if (!sendAll(vClient, buf, take)) break;
    passed += take;
  }
  ::close(server);
}
