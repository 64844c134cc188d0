// One line per request on standard error, as text or JSON: the request id, the command, the
// HTTP status, the answer's status and code, and the duration. Nothing the client sent goes in
// but a command name the service knows, so that no token, digest, address or forged line can.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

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
  static constexpr std::size_t kFlushBytes = 16 * 1024;
  // Beyond this a thread's lines are lost when the log cannot keep up, not the service's memory.
  static constexpr std::size_t kMaxHeldBytesPerThread = 512 * 1024;

 private:
  // The lines of one thread not yet written. Each thread has its own, so that the threads
  // answering requests never wait for each other; the writer takes them all in turn.
  struct Held {
    std::mutex mutex;
    std::string lines;
  };

  Held& heldOfThisThread();
  void work();
  // Moves every thread's lines to the end of vOut; forgets the threads that have ended.
  void collect(std::string& vOut);

  Format mFormat;
  int mFd;
  std::uint64_t mId;
  std::mutex mMutex;
  std::condition_variable mWake;
  std::vector<std::shared_ptr<Held>> mThreads;
  std::atomic<bool> mFull{false};
  bool mStopping = false;
  std::thread mWriter;
};
