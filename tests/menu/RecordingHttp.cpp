// The copy is taken before the request leaves.
#include "RecordingHttp.h"

std::shared_ptr<RecordingHttp::Sent> RecordingHttp::install(std::unique_ptr<HttpBackend> vInner) {
  auto sent = std::make_shared<Sent>();
  // Plain new, since the constructor is private and out of make_unique's reach; the shared record
  // stays readable after the runtime drops the recorder.
  Runtime::get().setHttp(std::unique_ptr<HttpBackend>(new RecordingHttp(std::move(vInner), sent)));
  return sent;
}

int RecordingHttp::start(Request vRequest) {
  mSent->push_back(vRequest.fields);
  return mInner->start(std::move(vRequest));
}
