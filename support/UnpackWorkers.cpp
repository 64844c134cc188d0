// The workers take entries from one queue in archive order. Entries of one name need no order
// among themselves: only the last of them is written, the others are only checked.
#include "UnpackWorkers.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <span>
#include <stdexcept>

#include "Error.h"
#include "FolderWriter.h"

namespace {

// Enough queued entries to keep every worker busy while the reader walks the headers.
constexpr std::size_t MaxQueued = 256;
// The piece of stored data read and written at a time.
constexpr std::size_t CopySize = 1 << 20;
// The data written to a file between two starts of its writeback.
constexpr std::uint64_t WritebackSize = 8 << 20;
// Large stored files are written to the disk directly from the copy buffer, which saves copying
// them into the page cache and leaves the flush at the end nothing of theirs to write.
constexpr std::uint32_t DirectSize = 1 << 20;
constexpr std::size_t DirectAlign = 4096;

class FileOutput : public StreamInflater::Output {
 public:
  FileOutput(int vFd, bool vDirect, const std::string& vName)
      : mFd(vFd), mDirect(vDirect), mName(vName) {}
  ~FileOutput() override {
    if (mFd >= 0) ::close(mFd);
  }
  FileOutput(const FileOutput&) = delete;
  FileOutput& operator=(const FileOutput&) = delete;

  void write(const std::uint8_t* vData, std::size_t vSize) override {
    // Direct writes take whole aligned blocks; the end of the file goes through the page cache.
    if (mDirect && (vSize % DirectAlign != 0 || mWritten % DirectAlign != 0 ||
                    reinterpret_cast<std::uintptr_t>(vData) % DirectAlign != 0))
      endDirect();
    while (vSize > 0) {
      const ssize_t n = ::write(mFd, vData, vSize);
      if (n < 0 && errno == EINTR) continue;
      // A device with larger blocks refuses our alignment: the page cache takes over.
      if (n < 0 && errno == EINVAL && mDirect) {
        endDirect();
        continue;
      }
      if (n <= 0) fail(n < 0 ? errno : ENOSPC);
      vData += n;
      vSize -= static_cast<std::size_t>(n);
      mWritten += static_cast<std::uint64_t>(n);
    }
    if (mWritten - mStarted >= WritebackSize) startWriteback();
  }

  void close() {
    if (mWritten > mStarted) startWriteback();
    const int fd = mFd;
    mFd = -1;
    if (::close(fd) != 0) fail(errno);
  }

 private:
  [[noreturn]] void fail(int vError) const {
    throw Error(mName + ": the file cannot be written: " + std::strerror(vError));
  }

  void endDirect() {
    mDirect = false;
    const int flags = ::fcntl(mFd, F_GETFL);
    if (flags < 0 || ::fcntl(mFd, F_SETFL, flags & ~O_DIRECT) != 0) fail(errno);
  }

  // Starts writing what came since the last call to the disk, without waiting, so that the
  // flush at the end finds little left to do. Where there is nothing to start (a tmpfs) this
  // does nothing.
  void startWriteback() {
    ::sync_file_range(mFd, static_cast<off_t>(mStarted), static_cast<off_t>(mWritten - mStarted),
                      SYNC_FILE_RANGE_WRITE);
    mStarted = mWritten;
  }

  int mFd;
  bool mDirect;
  const std::string& mName;
  std::uint64_t mWritten = 0;
  std::uint64_t mStarted = 0;
};

class NoOutput : public StreamInflater::Output {
 public:
  void write(const std::uint8_t*, std::size_t) override {}
};

}  // namespace

struct UnpackWorkers::Worker {
  struct FreeAligned {
    void operator()(std::uint8_t* vData) const { std::free(vData); }
  };
  explicit Worker(const std::string& vRoot)
      : writer(vRoot),
        buffer(static_cast<std::uint8_t*>(std::aligned_alloc(DirectAlign, CopySize))) {
    if (!buffer) throw std::bad_alloc();
  }
  FolderWriter writer;
  StreamInflater inflater;
  std::unique_ptr<std::uint8_t[], FreeAligned> buffer;
  std::thread thread;
};

UnpackWorkers::UnpackWorkers(const ZipReader& vReader, const std::string& vRoot, unsigned vThreads)
    : mReader(vReader) {
  for (unsigned i = 0; i < std::max(1u, vThreads); ++i)
    mWorkers.push_back(std::make_unique<Worker>(vRoot));
  for (auto& w : mWorkers) w->thread = std::thread([this, &w = *w] { run(w); });
}

UnpackWorkers::~UnpackWorkers() {
  stop();
}

void UnpackWorkers::stop() {
  {
    std::lock_guard lock(mMutex);
    mDone = true;
    if (!mError) mError = std::make_exception_ptr(std::runtime_error("stopped"));
  }
  mWork.notify_all();
  for (auto& w : mWorkers)
    if (w->thread.joinable()) w->thread.join();
}

void UnpackWorkers::add(const ZipReader::Entry& vEntry) {
  std::unique_lock lock(mMutex);
  mRoom.wait(lock, [&] { return mError || mQueue.size() < MaxQueued; });
  if (mError) std::rethrow_exception(mError);
  mQueue.push_back(vEntry);
  lock.unlock();
  mWork.notify_one();
}

void UnpackWorkers::finish() {
  {
    std::lock_guard lock(mMutex);
    mDone = true;
  }
  mWork.notify_all();
  for (auto& w : mWorkers) w->thread.join();
  if (mError) std::rethrow_exception(mError);
}

void UnpackWorkers::unpack(Worker& vWorker, const ZipReader::Entry& vEntry) {
  if (vEntry.folder) {
    vWorker.writer.makeFolder(vEntry.path);
    return;
  }
  const std::span<std::uint8_t> buffer(vWorker.buffer.get(), CopySize);
  if (!vEntry.last) {
    NoOutput out;
    mReader.unpack(vEntry, vWorker.inflater, out, buffer);
    return;
  }
  bool direct = !vEntry.deflated && vEntry.size >= DirectSize;
  const int fd = vWorker.writer.createFile(vEntry.path, direct);
  FileOutput out(fd, direct, vEntry.name);
  mReader.unpack(vEntry, vWorker.inflater, out, buffer);
  out.close();
}

void UnpackWorkers::run(Worker& vWorker) {
  std::unique_lock lock(mMutex);
  while (true) {
    mWork.wait(lock, [&] { return mError || mDone || !mQueue.empty(); });
    if (mError || mQueue.empty()) return;
    const ZipReader::Entry entry = std::move(mQueue.front());
    mQueue.pop_front();
    lock.unlock();
    mRoom.notify_one();
    std::exception_ptr error;
    try {
      unpack(vWorker, entry);
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    if (error && !mError) {
      mError = error;
      mRoom.notify_all();
      mWork.notify_all();
    }
  }
}
