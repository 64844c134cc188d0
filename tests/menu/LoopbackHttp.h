// A plain HTTP backend for the tests while the runtime has none: each request is posted at once
// as a URL-encoded form over a blocking connection, and its end is reported at the next poll.
#pragma once

#include <deque>
#include <string>

#include "Runtime.h"

class LoopbackHttp : public HttpBackend {
 public:
  int start(Request vRequest) override;
  void cancel(int vId) override;
  void poll() override;
  bool busy() const override { return !mDone.empty(); }

 private:
  struct Ended {
    int id;
    Request request;
    bool ok;
    std::string body;  // the failure text when not ok
  };
  std::deque<Ended> mDone;
  int mNextId = 1;
};
