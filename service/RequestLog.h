// One line per request on standard error, as text or JSON: the request id, the command, the
// HTTP status, the answer's status and code, and the duration. Nothing the client sent goes in
// but a command name the service knows, so that no token, digest, address or forged line can.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

class RequestLog {
 public:
  enum class Format { None, Text, Json };

  // "text", "json" or "none"; throws std::invalid_argument for anything else.
  static Format formatOf(std::string_view vName);

  // vFd: where the lines go, standard error unless a test names another.
  explicit RequestLog(Format vFormat, int vFd = 2);
  // Writes the lines still held.
  ~RequestLog();
  RequestLog(const RequestLog&) = delete;
  RequestLog& operator=(const RequestLog&) = delete;

  bool enabled() const { return mFormat != Format::None; }
  // Never waits for the write: the line goes out with the others of the last moment.
  void write(std::string_view vId, std::string_view vCommand, int vHttpStatus,
             std::string_view vStatus, int vCode, double vSeconds);

  // How long a line waits at most, and how much is held before the writer goes at once.
  static constexpr auto kFlushPeriod = std::chrono::milliseconds(50);
  static constexpr std::size_t kFlushBytes = 64 * 1024;
  // Beyond this a log that cannot keep up loses lines, not the service's memory.
  static constexpr std::size_t kMaxHeldBytes = 4 << 20;

 private:
  void work();

  Format mFormat;
  int mFd;
  std::mutex mMutex;
  std::condition_variable mWake;
  std::string mHeld;
  bool mStopping = false;
  std::thread mWriter;
};
