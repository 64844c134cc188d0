// The lines gather in one buffer that a thread of its own writes out every moment: a write
// from each request thread to the one file made them all queue on the file's lock in the
// kernel. Whole lines only, so that lines of requests answered at once never mix.
#include "RequestLog.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <stdexcept>

RequestLog::RequestLog(Format vFormat, int vFd) : mFormat(vFormat), mFd(vFd) {
  if (mFormat != Format::None) mWriter = std::thread([this] { work(); });
}

RequestLog::~RequestLog() {
  {
    std::lock_guard lock(mMutex);
    mStopping = true;
  }
  mWake.notify_one();
  if (mWriter.joinable()) mWriter.join();
}

void RequestLog::work() {
  std::string out;
  std::unique_lock lock(mMutex);
  for (;;) {
    mWake.wait_for(lock, kFlushPeriod, [this] { return mStopping || mHeld.size() >= kFlushBytes; });
    bool last = mStopping;
    out.clear();
    out.swap(mHeld);
    lock.unlock();
    std::size_t at = 0;
    while (at < out.size()) {
      ssize_t put = ::write(mFd, out.data() + at, out.size() - at);
      if (put < 0 && errno == EINTR) continue;
      // A log that cannot be written loses its lines; the requests have been answered.
      if (put <= 0) break;
      at += static_cast<std::size_t>(put);
    }
    // A large burst's buffer is not kept.
    if (out.capacity() > 4 * kFlushBytes) std::string().swap(out);
    lock.lock();
    if (last && mHeld.empty()) return;
  }
}

RequestLog::Format RequestLog::formatOf(std::string_view vName) {
  if (vName == "text") return Format::Text;
  if (vName == "json") return Format::Json;
  if (vName == "none") return Format::None;
  throw std::invalid_argument("setting log-format: expected text, json or none");
}

void RequestLog::write(std::string_view vId, std::string_view vCommand, int vHttpStatus,
                       std::string_view vStatus, int vCode, double vSeconds) {
  if (mFormat == Format::None) return;
  auto now = std::chrono::system_clock::now();
  auto seconds = std::chrono::system_clock::to_time_t(now);
  auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
  // The date and time are written once a second on each thread, and the duration as whole
  // microseconds: turning the time into a date and a double into text took most of a line's cost.
  thread_local std::time_t stampSecond = -1;
  thread_local char stamp[32];
  if (seconds != stampSecond) {
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
    stampSecond = seconds;
  }
  auto micros = static_cast<long long>(std::llround(std::max(0.0, vSeconds) * 1e6));
  char line[512];
  int n = 0;
  auto id = static_cast<int>(vId.size());
  auto command = static_cast<int>(vCommand.size());
  auto status = static_cast<int>(vStatus.size());
  if (mFormat == Format::Json)
    n = std::snprintf(line, sizeof line,
                      "{\"time\":\"%s.%03dZ\",\"request_id\":\"%.*s\",\"command\":\"%.*s\","
                      "\"http_status\":%d,\"status\":\"%.*s\",\"error_code\":%d,"
                      "\"duration_ms\":%lld.%03lld}\n",
                      stamp, static_cast<int>(millis.count()), id, vId.data(), command,
                      vCommand.data(), vHttpStatus, status, vStatus.data(), vCode, micros / 1000,
                      micros % 1000);
  else
    n = std::snprintf(line, sizeof line,
                      "%s.%03dZ request_id=%.*s command=%.*s http_status=%d status=%.*s "
                      "error_code=%d duration_ms=%lld.%03lld\n",
                      stamp, static_cast<int>(millis.count()), id, vId.data(), command,
                      vCommand.data(), vHttpStatus, status, vStatus.data(), vCode, micros / 1000,
                      micros % 1000);
  if (n <= 0) return;
  auto length = static_cast<std::size_t>(std::min<int>(n, sizeof line - 1));
  bool full = false;
  {
    std::lock_guard lock(mMutex);
    if (mHeld.size() + length > kMaxHeldBytes) return;
    mHeld.append(line, length);
    full = mHeld.size() >= kFlushBytes;
  }
  if (full) mWake.notify_one();
}
