// An HTTP backend in front of another: it keeps a copy of the fields of every request, so that a
// test sees what went out over the real backend.
#pragma once

#include <memory>
#include <vector>

#include "Runtime.h"

class RecordingHttp : public HttpBackend {
 public:
  using Sent = std::vector<FormFields>;

  // Puts a recorder in front of vInner in the runtime; the record stays with the test.
  static std::shared_ptr<Sent> install(std::unique_ptr<HttpBackend> vInner);

  int start(Request vRequest) override;
  void cancel(int vId) override { mInner->cancel(vId); }
  void poll() override { mInner->poll(); }
  bool busy() const override { return mInner->busy(); }

 private:
  RecordingHttp(std::unique_ptr<HttpBackend> vInner, std::shared_ptr<Sent> vSent)
      : mInner(std::move(vInner)), mSent(std::move(vSent)) {}

  std::unique_ptr<HttpBackend> mInner;
  std::shared_ptr<Sent> mSent;
};
