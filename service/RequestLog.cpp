// The lines gather in a buffer for each request thread, which a thread of its own writes out
// every moment: a write from each request thread to the one file made them all queue on the
// file's lock in the kernel. Whole lines only, so that lines of requests answered at once never
// mix; each thread's lines stay in their order.
#include "RequestLog.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace {

std::uint64_t nextLogId() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

RequestLog::RequestLog(Format vFormat, int vFd) : mFormat(vFormat), mFd(vFd), mId(nextLogId()) {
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

RequestLog::Held& RequestLog::heldOfThisThread() {
  // The log a thread wrote to last: a thread writes to one log but in tests.
  thread_local std::uint64_t log = 0;
  thread_local std::shared_ptr<Held> held;
  if (log != mId || !held) {
    held = std::make_shared<Held>();
    std::lock_guard lock(mMutex);
    mThreads.push_back(held);
    log = mId;
  }
  return *held;
}

void RequestLog::collect(std::string& vOut) {
  std::lock_guard lock(mMutex);
  for (auto it = mThreads.begin(); it != mThreads.end();) {
    // Nobody else holds the lines of a thread that has ended or moved to another log, and it
    // writes no more: read before the lines are taken, so that none come in behind them.
    bool ended = it->use_count() == 1;
    {
      std::lock_guard held((*it)->mutex);
      std::string& lines = (*it)->lines;
      vOut += lines;
      lines.clear();
      // A burst's buffer is not kept for each thread.
      if (lines.capacity() > 2 * kFlushBytes) std::string().swap(lines);
    }
    if (ended)
      it = mThreads.erase(it);
    else
      ++it;
  }
}

void RequestLog::work() {
  std::string out;
  for (;;) {
    bool last = false;
    {
      std::unique_lock lock(mMutex);
      mWake.wait_for(lock, kFlushPeriod, [this] { return mStopping || mFull.load(); });
      last = mStopping;
    }
    mFull = false;
    out.clear();
    collect(out);
    std::size_t at = 0;
    while (at < out.size()) {
      ssize_t put = ::write(mFd, out.data() + at, out.size() - at);
      if (put < 0 && errno == EINTR) continue;
      // A log that cannot be written loses its lines; the requests have been answered.
      if (put <= 0) break;
      at += static_cast<std::size_t>(put);
    }
    // A large burst's buffer is not kept.
    if (out.capacity() > 16 * kFlushBytes) std::string().swap(out);
    // The writers have all stopped by now: what they wrote last was taken above.
    if (last) return;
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
  Held& held = heldOfThisThread();
  bool full = false;
  {
    std::lock_guard lock(held.mutex);
    if (held.lines.size() + length > kMaxHeldBytesPerThread) return;
    held.lines.append(line, length);
    full = held.lines.size() >= kFlushBytes;
  }
  if (full && !mFull.exchange(true)) mWake.notify_one();
}
