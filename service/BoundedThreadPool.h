// The HTTP server's workers: a fixed number of threads and a bounded queue of accepted
// connections. When the queue is full the accepting thread waits, so that further connections
// stay in the kernel's backlog instead of in memory.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class BoundedThreadPool : public httplib::TaskQueue {
 public:
  BoundedThreadPool(std::size_t vThreads, std::size_t vQueue);
  ~BoundedThreadPool() override;

  void enqueue(std::function<void()> vTask) override;
  void shutdown() override;

 private:
  void work();

  std::size_t mQueueLimit;
  std::deque<std::function<void()>> mTasks;
  std::vector<std::thread> mThreads;
  bool mStopping = false;
  std::mutex mMutex;
  std::condition_variable mHasTask;
  std::condition_variable mHasRoom;
};
