// Entries go to a worker chosen by their folder; the first error stops every worker and is handed
// to the reading thread.
#include "UnpackWorkers.h"

#include <functional>
#include <stdexcept>
#include <string_view>

#include "FolderWriter.h"
#include "Inflate.h"

struct UnpackWorkers::Worker {
  explicit Worker(const std::string& vRoot) : writer(vRoot) {}
  FolderWriter writer;
  Inflate inflate;
  std::deque<ZipReader::Entry> queue;
  std::thread thread;
};

UnpackWorkers::UnpackWorkers(const std::string& vRoot, unsigned vThreads, std::size_t vMaxPending)
    : mMaxPending(vMaxPending) {
  // The writers open the output folder here, so that a folder that cannot be made fails at once.
  for (unsigned i = 0; i < std::max(1u, vThreads); ++i)
    mWorkers.push_back(std::make_unique<Worker>(vRoot));
  for (auto& w : mWorkers) w->thread = std::thread([this, &w = *w] { run(w); });
}

UnpackWorkers::~UnpackWorkers() {
  stop();
}

// By folder: one thread per folder keeps the threads off each other's folder locks, and two
// entries of one name, being in one folder, are written in archive order.
std::size_t UnpackWorkers::workerOf(const std::string& vName) const {
  const std::size_t slash = vName.rfind('/', vName.size() >= 2 ? vName.size() - 2 : 0);
  const std::string_view folder(vName.data(), slash == std::string::npos ? 0 : slash);
  return std::hash<std::string_view>{}(folder) % mWorkers.size();
}

std::size_t UnpackWorkers::cost(const ZipReader::Entry& vEntry) {
  return vEntry.packed.size() + (vEntry.deflated ? vEntry.size : 0);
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

void UnpackWorkers::add(ZipReader::Entry&& vEntry) {
  const std::size_t size = cost(vEntry);
  std::unique_lock lock(mMutex);
  mRoom.wait(lock, [&] { return mError || mPending == 0 || mPending + size <= mMaxPending; });
  if (mError) std::rethrow_exception(mError);
  Worker& w = *mWorkers[workerOf(vEntry.name)];
  w.queue.push_back(std::move(vEntry));
  mPending += size;
  lock.unlock();
  mWork.notify_all();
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

void UnpackWorkers::run(Worker& vWorker) {
  std::unique_lock lock(mMutex);
  while (true) {
    mWork.wait(lock, [&] { return mError || mDone || !vWorker.queue.empty(); });
    if (mError || vWorker.queue.empty()) return;
    ZipReader::Entry entry = std::move(vWorker.queue.front());
    vWorker.queue.pop_front();
    const std::size_t size = cost(entry);
    lock.unlock();
    std::exception_ptr error;
    try {
      ZipReader::unpack(entry, vWorker.inflate);
      if (entry.folder)
        vWorker.writer.makeFolder(entry.name);
      else
        vWorker.writer.writeFile(entry.name, entry.data.data(), entry.data.size());
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    mPending -= size;
    if (error && !mError) mError = error;
    mRoom.notify_all();
    if (error) mWork.notify_all();
  }
}
