// The threads that run the commands, each of which may wait on the database: the event loops
// hand a request over and never wait themselves.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class WorkerPool {
 public:
  // vSpinners: at most this many idle workers watch the queue a moment instead of sleeping at
  // once. Each one spinning holds a core that the event loops could use.
  explicit WorkerPool(std::size_t vThreads, std::size_t vSpinners = 1);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Never blocks: the queue holds at most one request of each open connection, since a
  // connection reads its next request only once the last one is answered.
  void post(std::function<void()> vTask);
  // Runs the tasks already posted, then joins the threads.
  void shutdown();

 private:
  void work();

  // Takes a task when one is there, a spinner watching a moment first; false when the pool
  // stops.
  bool take(std::function<void()>& vTask);
  bool takeQueued(std::function<void()>& vTask);

  std::size_t mSpinners;
  std::deque<std::function<void()>> mTasks;
  std::vector<std::thread> mThreads;
  std::atomic<std::size_t> mQueued{0};
  std::atomic<std::size_t> mSpinning{0};
  std::size_t mSleeping = 0;
  bool mStopping = false;
  std::mutex mMutex;
  std::condition_variable mHasTask;
};
