// Transfers run inside curl_multi_perform, called from poll on the loop thread, so every callback
// (data, progress, the end) already runs there.
#include "CurlHttp.h"

#include <curl/curl.h>

#include <cmath>
#include <vector>

// Runs HTTP requests for the loop in two ways under one sequence of ids: a request with a target
// file gets a FileDownload, any other a Transfer on the shared multi handle. start returns at
// once; poll then moves the work on, collects what the curl callbacks left in each Transfer, and
// calls the request's progress and done functions once curl has returned. curl holds the
// Transfer's bare address as callback data, so the object stays on the heap until its easy handle
// has left the multi handle. wait sleeps between polls.
struct CurlHttp::Transfer {
  int id = 0;
  CURL* easy = nullptr;
  Request request;
  std::string body;  // the posted form
  Bytes answer;
  std::size_t cap = 0;  // 0: no cap
  bool tooLarge = false;
  double lastPercent = -1;
  std::vector<double> progress;  // reports waiting to be handed on after perform returns
};

namespace {
void initOnce() {
  static bool done = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return true;
  }();
  (void)done;
}

// Joins the escaped pairs into one form body: a = "x y" and b = "1&2" give a=x%20y&b=1%262.
std::string escapeForm(CURL* vEasy, const FormFields& vFields) {
  std::string out;
  for (const auto& [name, value] : vFields) {
    if (!out.empty()) out += '&';
    char* n = curl_easy_escape(vEasy, name.c_str(), static_cast<int>(name.size()));
    char* v = curl_easy_escape(vEasy, value.c_str(), static_cast<int>(value.size()));
    out += n ? n : "";
    out += '=';
    out += v ? v : "";
    curl_free(n);
    curl_free(v);
  }
  return out;
}
}  // namespace

CurlHttp::CurlHttp() : CurlHttp(Limits()) {}

CurlHttp::CurlHttp(Limits vLimits) : mLimits(vLimits) {
  initOnce();
  mMulti = curl_multi_init();
}

CurlHttp::~CurlHttp() {
  // The download threads wake the multi handle; they go before it.
  mFiles.clear();
  // Each easy handle leaves the multi handle before it is freed; requests still running end
  // without a call to done.
  for (auto& [id, t] : mTransfers) {
    curl_multi_remove_handle(mMulti, t->easy);
    curl_easy_cleanup(t->easy);
  }
  curl_multi_cleanup(mMulti);
}

std::size_t CurlHttp::onData(char* vData, std::size_t vSize, std::size_t vCount, void* vUser) {
  auto* t = static_cast<Transfer*>(vUser);
  std::size_t n = vSize * vCount;
  // Tested before the bytes are added, so the answer never outgrows the cap: with 1048576 allowed
  // and 1048000 held, 576 more fit and 577 end the transfer.
  if (t->cap > 0 && t->answer.size() + n > t->cap) {
    t->tooLarge = true;
    return 0;  // curl ends the transfer with a write error
  }
  t->answer.insert(t->answer.end(), vData, vData + n);
  return n;
}

int CurlHttp::onProgress(void* vUser, long long vTotal, long long vNow, long long, long long) {
  auto* t = static_cast<Transfer*>(vUser);
  if (vTotal <= 0) return 0;
  // Whole percents keep the reports few: 1950 of 10000 bytes gives 19, and nothing more is noted
  // until 2000.
  double pct = std::floor(100.0 * static_cast<double>(vNow) / static_cast<double>(vTotal));
  if (pct != t->lastPercent) {
    t->lastPercent = pct;
    t->progress.push_back(pct);
  }
  return 0;
}

int CurlHttp::start(Request vRequest) {
  if (!vRequest.file.empty()) {
    int id = mNextId++;
    FileDownload::Limits limits{mLimits.connectSeconds, mLimits.lowSpeedBytes,
                                mLimits.lowSpeedSeconds};
    std::string url = vRequest.url;
    std::filesystem::path target = vRequest.file;
    FileTransfer& f = mFiles[id];
    f.request = std::move(vRequest);
    f.download = std::make_unique<FileDownload>(std::move(url), std::move(target), limits,
                                                [multi = mMulti] { curl_multi_wakeup(multi); });
    return id;
  }
  auto t = std::make_unique<Transfer>();
  t->id = mNextId++;
  t->request = std::move(vRequest);
  CURL* e = curl_easy_init();
  t->easy = e;
  const std::string& url = t->request.url;
  FileDownload::setSafeOptions(e, url, mLimits.connectSeconds);
  // Byte answers are ended for being too slow, not for their size or total time; service calls
  // have both of those limits.
  if (t->request.asBytes) {
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, mLimits.lowSpeedBytes);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, mLimits.lowSpeedSeconds);
  } else {
    curl_easy_setopt(e, CURLOPT_TIMEOUT, mLimits.serviceSeconds);
    t->cap = mLimits.serviceBytes;
  }
  if (!t->request.fields.empty()) {
    // curl does not copy the posted fields, so the Transfer keeps them alive until the request
    // ends.
    t->body = escapeForm(e, t->request.fields);
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.c_str());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(t->body.size()));
  }
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &CurlHttp::onData);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &CurlHttp::onProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
  curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
  curl_multi_add_handle(mMulti, e);
  int id = t->id;
  mTransfers[id] = std::move(t);
  return id;
}

// An unknown id does nothing, and done is not called for a cancelled request. Erasing a file
// download waits for its thread to end.
void CurlHttp::cancel(int vId) {
  mFiles.erase(vId);
  auto it = mTransfers.find(vId);
  if (it == mTransfers.end()) return;
  curl_multi_remove_handle(mMulti, it->second->easy);
  curl_easy_cleanup(it->second->easy);
  mTransfers.erase(it);
}

void CurlHttp::wait(int vMaxMs) {
  if (!busy()) return;
  curl_multi_poll(mMulti, nullptr, 0, vMaxMs, nullptr);
}

void CurlHttp::pollFiles() {
  std::vector<int> ids;
  for (const auto& [id, f] : mFiles) ids.push_back(id);
  // Callbacks may start or cancel transfers: each is looked up again before it is called.
  for (int id : ids) {
    auto it = mFiles.find(id);
    if (it == mFiles.end()) continue;
    for (FileDownload::Report& r : it->second.download->take()) {
      if (!r.ended) {
        if (it->second.request.progress) it->second.request.progress(r.percent);
        // The progress callback may have cancelled this download, so the entry is looked up anew;
        // the reports being walked are a separate vector and outlive it.
        it = mFiles.find(id);
        if (it == mFiles.end()) break;
        continue;
      }
      Request request = std::move(it->second.request);
      mFiles.erase(it);
      if (request.done) request.done(r.ok, {}, r.error);
      break;
    }
  }
}

void CurlHttp::poll() {
  if (!mFiles.empty()) pollFiles();
  if (mTransfers.empty()) return;
  int running = 0;
  curl_multi_perform(mMulti, &running);
  std::vector<std::unique_ptr<Transfer>> finished;
  std::vector<CURLcode> results;
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(mMulti, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    Transfer* t = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
    // The result is copied now because the message is no longer valid once its handle has been
    // removed.
    results.push_back(msg->data.result);
    curl_multi_remove_handle(mMulti, t->easy);
    finished.push_back(std::move(mTransfers[t->id]));
    mTransfers.erase(t->id);
  }
  // Callbacks last: they may start or cancel transfers.
  std::vector<std::pair<std::function<void(double)>, std::vector<double>>> reports;
  // Values are moved out with a copy of their function, so a callback that cancels its own
  // transfer does not destroy what is being called.
  for (auto& [id, t] : mTransfers)
    if (!t->progress.empty())
      reports.emplace_back(t->request.progress, std::move(t->progress)), t->progress.clear();
  for (auto& t : finished)
    if (!t->progress.empty()) reports.emplace_back(t->request.progress, std::move(t->progress));
  for (auto& [fn, values] : reports)
    for (double v : values)
      if (fn) fn(v);
  for (std::size_t i = 0; i < finished.size(); ++i) {
    Transfer& t = *finished[i];
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    std::string error;
    // The cap comes first because curl reports that stop only as a write error; an HTTP status
    // counts only when the transfer itself succeeded, as with a 404 page received whole.
    if (t.tooLarge)
      error = "the answer is larger than " + std::to_string(t.cap) + " bytes";
    else if (results[i] != CURLE_OK)
      error = curl_easy_strerror(results[i]);
    else if (status >= 400)
      error = "HTTP " + std::to_string(status);
    curl_easy_cleanup(t.easy);
    t.easy = nullptr;
    if (t.request.done) {
      if (error.empty())
        t.request.done(true, std::move(t.answer), "");
      else
        t.request.done(false, {}, error);
    }
  }
}
