// Fixed workers over one queue of tasks.
#include "WorkerPool.h"

WorkerPool::WorkerPool(std::size_t vThreads) {
  for (std::size_t i = 0; i < (vThreads == 0 ? 1 : vThreads); ++i)
    mThreads.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
  shutdown();
}

void WorkerPool::post(std::function<void()> vTask) {
  bool wake = false;
  {
    std::lock_guard lock(mMutex);
    mTasks.push_back(std::move(vTask));
    mQueued.store(mTasks.size(), std::memory_order_release);
    // A worker that is awake takes the task without being woken: under load most are.
    wake = mSleeping > 0;
  }
  if (wake) mHasTask.notify_one();
}

void WorkerPool::shutdown() {
  {
    std::lock_guard lock(mMutex);
    if (mStopping && mThreads.empty()) return;
    mStopping = true;
  }
  mHasTask.notify_all();
  for (auto& t : mThreads) t.join();
  mThreads.clear();
}

namespace {

// Tells the core that this thread waits, so that its sibling runs meanwhile.
inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

bool WorkerPool::take(std::function<void()>& vTask) {
  // Going to sleep and being woken costs two switches and a system call each way, more than a
  // short command: a worker first watches the queue for a few microseconds.
  for (int spin = 0; spin < 2000 && mQueued.load(std::memory_order_acquire) == 0; ++spin) relax();
  std::unique_lock lock(mMutex);
  ++mSleeping;
  mHasTask.wait(lock, [&] { return mStopping || !mTasks.empty(); });
  --mSleeping;
  // Requests already handed over are answered before the workers leave.
  if (mTasks.empty()) return false;
  vTask = std::move(mTasks.front());
  mTasks.pop_front();
  mQueued.store(mTasks.size(), std::memory_order_release);
  return true;
}

void WorkerPool::work() {
  for (std::function<void()> task; take(task);) {
    task();
    task = nullptr;
  }
}
