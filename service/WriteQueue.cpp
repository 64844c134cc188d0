// Batches of writes, each write inside a savepoint of the batch's transaction.
#include "WriteQueue.h"

#include <vector>

WriteQueue::WriteQueue(std::unique_ptr<Database> vDb)
    : mDb(std::move(vDb)), mWorker([this] { work(); }) {}

WriteQueue::~WriteQueue() {
  {
    std::lock_guard lock(mMutex);
    mStopping = true;
  }
  mHasJobs.notify_one();
  mWorker.join();
}

void WriteQueue::run(const Write& vWrite) {
  Job job{&vWrite, nullptr, false, {}};
  std::unique_lock lock(mMutex);
  mJobs.push_back(&job);
  if (mJobs.size() == 1) mHasJobs.notify_one();
  job.finished.wait(lock, [&] { return job.done; });
  if (job.error) std::rethrow_exception(job.error);
}

void WriteQueue::work() {
  std::unique_lock lock(mMutex);
  for (;;) {
    mHasJobs.wait(lock, [&] { return mStopping || !mJobs.empty(); });
    if (mJobs.empty()) return;  // stopping, and every write handed over has run
    std::deque<Job*> batch;
    while (!mJobs.empty() && batch.size() < kMaxBatch) {
      batch.push_back(mJobs.front());
      mJobs.pop_front();
    }
    lock.unlock();
    runBatch(batch);
    lock.lock();
    for (Job* job : batch) {
      job->done = true;
      job->finished.notify_one();
    }
  }
}

void WriteQueue::runBatch(std::deque<Job*>& vBatch) {
  Database& db = *mDb;
  // The writes of the batch that are in the open transaction, waiting for its commit.
  std::vector<Job*> pending;
  // Ends the open transaction without its writes, whose requests hear vError.
  auto abandon = [&](std::exception_ptr vError) {
    for (Job* job : pending) job->error = vError;
    pending.clear();
    try {
      db.rollback();
    } catch (const Database::Failure&) {
      // The connection already dropped the transaction; nothing is left to undo.
    }
  };
  for (Job* job : vBatch) {
    try {
      if (!db.inTransaction()) db.beginWrite();
      db.executeScript("SAVEPOINT request");
    } catch (...) {
      job->error = std::current_exception();
      abandon(job->error);
      continue;
    }
    try {
      (*job->write)(db);
      db.executeScript("RELEASE request");
      pending.push_back(job);
    } catch (...) {
      job->error = std::current_exception();
      // Some failures (a full disk, an I/O error) end the whole transaction, and the writes
      // before this one go with it.
      try {
        if (!db.inTransaction()) throw;
        db.executeScript("ROLLBACK TO request; RELEASE request");
      } catch (...) {
        abandon(job->error);
      }
    }
  }
  if (!db.inTransaction()) return;
  try {
    db.commit();
  } catch (...) {
    abandon(std::current_exception());
  }
}
