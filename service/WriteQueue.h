// The one writer of an SQLite file: the requests' writes queue here and run in batches, each batch
// one transaction and so one sync to disk. A request hears of its write only after the commit
// that made it durable; a write that fails is undone alone and its request hears the failure.
#pragma once

#include "Database.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class WriteQueue {
 public:
  using Write = std::function<void(Database&)>;

  explicit WriteQueue(std::unique_ptr<Database> vDb);
  // Runs the writes queued so far, then stops the writer.
  ~WriteQueue();
  WriteQueue(const WriteQueue&) = delete;
  WriteQueue& operator=(const WriteQueue&) = delete;

  // Runs vWrite inside the next batch's transaction and returns once that transaction is
  // committed; throws what vWrite threw, or the commit's failure.
  void run(const Write& vWrite);

  // At most this many writes share one transaction, so that one batch never holds the file long.
  static constexpr std::size_t kMaxBatch = 256;

 private:
  struct Job {
    const Write* write;
    std::exception_ptr error;
    bool done = false;
    std::condition_variable finished;
  };
  void work();
  void runBatch(std::deque<Job*>& vBatch);

  std::unique_ptr<Database> mDb;
  std::deque<Job*> mJobs;
  bool mStopping = false;
  std::mutex mMutex;
  std::condition_variable mHasJobs;
  std::thread mWorker;
};
