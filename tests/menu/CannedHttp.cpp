// Canned answers in request order; a request with no reply left fails as a refused connection.
#include "CannedHttp.h"

std::shared_ptr<CannedHttp::Script> CannedHttp::install() {
  auto script = std::make_shared<Script>();
  Runtime::get().setHttp(std::unique_ptr<HttpBackend>(new CannedHttp(script)));
  return script;
}

int CannedHttp::start(Request vRequest) {
  mScript->sent.push_back(vRequest);
  mWaiting.emplace_back(mNextId, std::move(vRequest));
  return mNextId++;
}

void CannedHttp::cancel(int vId) {
  std::erase_if(mWaiting, [vId](const auto& w) { return w.first == vId; });
}

void CannedHttp::poll() {
  // Answers may start new requests; those wait for the next poll.
  auto due = std::move(mWaiting);
  mWaiting.clear();
  for (auto& [id, request] : due) {
    Reply reply{false, "connection refused"};
    if (!mScript->replies.empty()) {
      reply = mScript->replies.front();
      mScript->replies.pop_front();
    }
    if (reply.ok)
      request.done(true, Bytes(reply.body.begin(), reply.body.end()), "");
    else
      request.done(false, {}, reply.body);
  }
}
