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
  {
    std::lock_guard lock(mMutex);
    mTasks.push_back(std::move(vTask));
  }
  mHasTask.notify_one();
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

void WorkerPool::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mMutex);
      mHasTask.wait(lock, [&] { return mStopping || !mTasks.empty(); });
      // Requests already handed over are answered before the workers leave.
      if (mTasks.empty()) return;
      task = std::move(mTasks.front());
      mTasks.pop_front();
    }
    task();
  }
}
