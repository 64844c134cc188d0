// One download into a file of private storage, on a thread of its own so that neither the
// network, the disk nor the final fsync holds up the loop; the loop collects its reports.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FileDownload {
 public:
  struct Limits {
    long connectSeconds = 10;
    long lowSpeedBytes = 1024;
    long lowSpeedSeconds = 30;
  };
  struct Report {
    bool ended = false;
    double percent = 0;      // while not ended
    bool ok = false;         // once ended: the file stands at the target
    std::uint64_t size = 0;  // once ended and ok: its size
    std::string error;       // once ended and not ok
  };

  // The answer is written to part() and becomes vTarget only whole; vWake is called from the
  // download's thread whenever a report waits.
  FileDownload(std::string vUrl, std::filesystem::path vTarget, Limits vLimits,
               std::function<void()> vWake);
  // Stops the transfer (a resumable partial stays) and waits for the thread.
  ~FileDownload();
  FileDownload(const FileDownload&) = delete;
  FileDownload& operator=(const FileDownload&) = delete;

  const std::filesystem::path& target() const { return mTarget; }
  // The reports since the last call, oldest first; the last one of all is the end.
  std::vector<Report> take();

  // The options every transfer of the player takes (vEasy is a libcurl easy handle): HTTP(S)
  // only, a few redirects that keep the scheme, certificates verified, no signals, and the
  // connect limit.
  static void setSafeOptions(void* vEasy, const std::string& vUrl, long vConnectSeconds);

  // The partial answer, and beside it the validator (ETag or Last-Modified) of the answer it
  // came from, which a resumed request sends as If-Range.
  static std::filesystem::path partOf(const std::filesystem::path& vTarget);
  static std::filesystem::path validatorOf(const std::filesystem::path& vTarget);
  // Free bytes for a new file in vFolder; a seam for the tests of a short disk.
  static inline std::function<std::uint64_t(const std::filesystem::path&)> freeSpace;

 private:
  struct Transfer;
  void run();
  void report(Report vReport);
  static std::size_t onHeader(char* vData, std::size_t vSize, std::size_t vCount, void* vUser);
  static std::size_t onData(char* vData, std::size_t vSize, std::size_t vCount, void* vUser);
  static int onProgress(void* vUser, long long, long long, long long, long long);

  std::string mUrl;
  std::filesystem::path mTarget;
  Limits mLimits;
  std::function<void()> mWake;
  std::atomic<bool> mStop = false;
  std::mutex mMutex;
  std::vector<Report> mReports;
  std::thread mThread;
};
