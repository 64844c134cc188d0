// A web server on a free loopback port that answers every POST with the same text, as a proxy's
// error page would: an answer that is not JSON.
#pragma once

#include <httplib.h>

#include <string>
#include <thread>

class TextServer {
 public:
  explicit TextServer(std::string vBody);
  ~TextServer();
  TextServer(const TextServer&) = delete;
  TextServer& operator=(const TextServer&) = delete;

  std::string endpoint() const;

 private:
  httplib::Server mServer;
  std::thread mThread;
  int mPort = -1;
};
