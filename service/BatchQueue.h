// A queue of jobs that a few workers take in batches: each worker takes what has gathered while
// it was busy, up to a limit, and runs it on a database connection of its own.
#pragma once

#include "Database.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// How many batches went out and how large they were, for the metrics: counts per power of two.
struct BatchCounts {
  static constexpr std::size_t kBuckets = 10;  // 1, 2, 4, ... 512 and more
  std::array<std::atomic<std::uint64_t>, kBuckets> sizes{};
  std::atomic<std::uint64_t> batches{0};
  std::atomic<std::uint64_t> jobs{0};

  void record(std::size_t vSize) {
    std::size_t bucket = 0;
    while (bucket + 1 < kBuckets && (std::size_t(1) << bucket) < vSize) ++bucket;
    sizes[bucket].fetch_add(1, std::memory_order_relaxed);
    batches.fetch_add(1, std::memory_order_relaxed);
    jobs.fetch_add(vSize, std::memory_order_relaxed);
  }
};

template <class Job>
class BatchQueue {
 public:
  // vRun runs one batch on the worker's connection, which it makes when it is still empty, and
  // answers every job of it. vJoins tells whether a job still joins the batch taken so far; the
  // first job of a batch always does.
  using Run = std::function<void(std::unique_ptr<Database>&, std::vector<Job>&)>;
  using Joins = std::function<bool(const std::vector<Job>&, const Job&)>;

  BatchQueue(std::size_t vWorkers, Run vRun, Joins vJoins)
      : mRun(std::move(vRun)), mJoins(std::move(vJoins)) {
    for (std::size_t i = 0; i < (vWorkers == 0 ? 1 : vWorkers); ++i)
      mWorkers.emplace_back([this] { work(); });
  }
  // Runs the jobs queued so far, then stops the workers.
  ~BatchQueue() {
    {
      std::lock_guard lock(mMutex);
      mStopping = true;
    }
    mHasJobs.notify_all();
    for (auto& worker : mWorkers) worker.join();
  }
  BatchQueue(const BatchQueue&) = delete;
  BatchQueue& operator=(const BatchQueue&) = delete;

  void push(Job vJob) {
    bool wake = false;
    {
      std::lock_guard lock(mMutex);
      mJobs.push_back(std::move(vJob));
      // A busy worker comes back to the queue by itself; only an idle one needs waking.
      wake = mIdle > 0;
    }
    if (wake) mHasJobs.notify_one();
  }

  const BatchCounts& counts() const { return mCounts; }

  // The jobs that no worker has taken yet.
  std::size_t waiting() {
    std::lock_guard lock(mMutex);
    return mJobs.size();
  }

 private:
  void work() {
    std::unique_ptr<Database> db;
    std::vector<Job> batch;
    std::unique_lock lock(mMutex);
    for (;;) {
      ++mIdle;
      mHasJobs.wait(lock, [&] { return mStopping || !mJobs.empty(); });
      --mIdle;
      if (mJobs.empty()) return;  // stopping, and every job is answered
      do {
        batch.push_back(std::move(mJobs.front()));
        mJobs.pop_front();
      } while (!mJobs.empty() && mJoins(batch, mJobs.front()));
      lock.unlock();
      mCounts.record(batch.size());
      mRun(db, batch);
      batch.clear();
      lock.lock();
    }
  }

  Run mRun;
  Joins mJoins;
  BatchCounts mCounts;
  std::deque<Job> mJobs;
  std::size_t mIdle = 0;
  bool mStopping = false;
  std::mutex mMutex;
  std::condition_variable mHasJobs;
  std::vector<std::thread> mWorkers;
};
