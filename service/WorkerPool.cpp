// Fixed workers over one queue of tasks.
#include "WorkerPool.h"

WorkerPool::WorkerPool(std::size_t vThreads, std::size_t vSpinners) : mSpinners(vSpinners) {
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
    // A spinning worker takes the task without being woken; one more task than there are
    // spinners needs a sleeper.
    wake = mSleeping > 0 && mTasks.size() > mSpinning.load(std::memory_order_acquire);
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

bool WorkerPool::takeQueued(std::function<void()>& vTask) {
  if (mTasks.empty()) return false;
  vTask = std::move(mTasks.front());
  mTasks.pop_front();
  mQueued.store(mTasks.size(), std::memory_order_release);
  // A task left behind that no spinner will take wakes the next sleeper: the poster woke only
  // as many as it saw tasks beyond the spinners.
  if (!mTasks.empty() && mSleeping > 0) mHasTask.notify_one();
  return true;
}

bool WorkerPool::take(std::function<void()>& vTask) {
  {
    std::lock_guard lock(mMutex);
    if (takeQueued(vTask)) return true;
  }
  // Going to sleep and being woken costs two switches and a system call each way, more than a
  // short command: a spinner first watches the queue for a few microseconds, the others sleep
  // at once.
  std::size_t spinning = mSpinning.load(std::memory_order_relaxed);
  if (spinning < mSpinners &&
      mSpinning.compare_exchange_strong(spinning, spinning + 1, std::memory_order_acq_rel)) {
    for (int spin = 0; spin < 2000 && mQueued.load(std::memory_order_acquire) == 0; ++spin) relax();
    // Given up before the lock is taken: a poster that saw this spinner pushed its task under
    // the lock, and the wait below finds it.
    mSpinning.fetch_sub(1, std::memory_order_acq_rel);
  }
  std::unique_lock lock(mMutex);
  ++mSleeping;
  mHasTask.wait(lock, [&] { return mStopping || !mTasks.empty(); });
  --mSleeping;
  // Requests already handed over are answered before the workers leave.
  return takeQueued(vTask);
}

void WorkerPool::work() {
  for (std::function<void()> task; take(task);) {
    task();
    task = nullptr;
  }
}
