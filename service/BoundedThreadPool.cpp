// Fixed workers over a bounded queue.
#include "BoundedThreadPool.h"

// Zero is raised to one for both: a queue without room would block enqueue until shutdown, and
// without threads no task would run.
BoundedThreadPool::BoundedThreadPool(std::size_t vThreads, std::size_t vQueue)
    : mQueueLimit(vQueue == 0 ? 1 : vQueue) {
  for (std::size_t i = 0; i < (vThreads == 0 ? 1 : vThreads); ++i)
    mThreads.emplace_back([this] { work(); });
}

BoundedThreadPool::~BoundedThreadPool() {
  shutdown();
}

// Blocks the caller while the queue is full. Once stopping, the task is dropped without notice,
// even if the caller was already waiting.
void BoundedThreadPool::enqueue(std::function<void()> vTask) {
  {
    std::unique_lock lock(mMutex);
    mHasRoom.wait(lock, [&] { return mStopping || mTasks.size() < mQueueLimit; });
    if (mStopping) return;
    mTasks.push_back(std::move(vTask));
  }
  mHasTask.notify_one();
}

void BoundedThreadPool::shutdown() {
  {
    std::lock_guard lock(mMutex);
    // After a finished shutdown the destructor's call returns here.
    if (mStopping && mThreads.empty()) return;
    mStopping = true;
  }
  // Wakes idle workers and blocked enqueue calls alike. A task must not call shutdown, since its
  // worker would join itself.
  mHasTask.notify_all();
  mHasRoom.notify_all();
  for (auto& t : mThreads) t.join();
  mThreads.clear();
}

void BoundedThreadPool::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mMutex);
      mHasTask.wait(lock, [&] { return mStopping || !mTasks.empty(); });
      // Connections already accepted are served to their end before the workers leave.
      if (mTasks.empty()) return;
      task = std::move(mTasks.front());
      mTasks.pop_front();
    }
    // Signalled before the task runs, so a long task does not hold up a waiting enqueue.
    mHasRoom.notify_one();
    task();
  }
}
