// An HTTP backend: starts requests and later reports their progress and ends through the
// callbacks, always on the loop thread (from poll).
#pragma once

#include <functional>
#include <string>

#include "cSys.h"

class HttpBackend {
 public:
  struct Request {
    std::string url;
    bool asBytes = false;
    FormFields fields;
    // Not empty: the answer goes to this file, whole or not at all, and done gets no body.
    std::string file;
    std::function<void(double)> progress;
    std::function<void(bool ok, Bytes body, std::string error)> done;
  };
  virtual ~HttpBackend() = default;
  virtual int start(Request vRequest) = 0;
  virtual void cancel(int vId) = 0;
  virtual void poll() = 0;
  virtual bool busy() const = 0;
  // Blocks until a transfer has news or vMaxMs pass, so that a loop on a virtual clock lets the
  // network keep up with it instead of racing through its timeouts.
  virtual void wait(int vMaxMs) { (void)vMaxMs; }
};
