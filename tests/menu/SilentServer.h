// A loopback server that takes connections and never answers, as a stalled proxy or video host
// does: what a client waiting on the network meets. Closing it resets the connections it holds.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

class SilentServer {
 public:
  SilentServer() {
    mSocket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    if (mSocket < 0 || bind(mSocket, reinterpret_cast<sockaddr*>(&a), size) != 0 ||
        listen(mSocket, 16) != 0 || getsockname(mSocket, reinterpret_cast<sockaddr*>(&a), &size))
      throw std::runtime_error("SilentServer: no loopback socket");
    mPort = ntohs(a.sin_port);
  }
  ~SilentServer() { close(); }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  // The address of vPath ("/webService/default/index") on this server.
  std::string url(const std::string& vPath) const {
    return "http://127.0.0.1:" + std::to_string(mPort) + vPath;
  }
  void close() {
    if (mSocket >= 0) ::close(mSocket);
    mSocket = -1;
  }

 private:
  int mSocket = -1;
  int mPort = 0;
};
