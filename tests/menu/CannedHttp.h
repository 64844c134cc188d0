// An HTTP backend with answers written by the test: it keeps every request it is given and
// answers each, at the loop's next poll, with the next canned reply.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Runtime.h"

class CannedHttp : public HttpBackend {
 public:
  struct Reply {
    bool ok = true;
    std::string body;  // the failure text when not ok
  };
  // What the test reads and writes while the runtime owns the backend.
  struct Script {
    std::deque<Reply> replies;
    std::vector<Request> sent;
  };

  // Plugs a new backend into the runtime; the script stays with the test.
  static std::shared_ptr<Script> install();

  int start(Request vRequest) override;
  void cancel(int vId) override;
  void poll() override;
  bool busy() const override { return !mWaiting.empty(); }

 private:
  explicit CannedHttp(std::shared_ptr<Script> vScript) : mScript(std::move(vScript)) {}

  std::shared_ptr<Script> mScript;
  std::deque<std::pair<int, Request>> mWaiting;
  int mNextId = 1;
};
