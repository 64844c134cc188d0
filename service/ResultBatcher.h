// Results that many requests write at once go to PostgreSQL together, in one statement and one
// commit: the commit, with its flush of the log, cost the server more than the rows themselves.
#pragma once

#include "BatchQueue.h"
#include "ConnectionPool.h"
#include "Database.h"
#include "ResultEntry.h"

#include <cstdint>
#include <future>
#include <vector>

class ResultBatcher {
 public:
  // Each writer has a connection of its own from vFactory, made on first need.
  ResultBatcher(ConnectionPool::Factory vFactory, std::size_t vWriters);
  // Writes what was asked for so far, then stops the writers.
  ~ResultBatcher() = default;
  ResultBatcher(const ResultBatcher&) = delete;
  ResultBatcher& operator=(const ResultBatcher&) = delete;

  // Writes each of the child's entries that is new or newer than the stored one, all or none,
  // and answers how many were written. An entry that another request in the same batch writes
  // newer for the same guid is not written. Throws the statement's failure. The entries (one per
  // guid) stay the caller's and must live until the answer.
  std::size_t write(std::int64_t vChildId, const std::vector<const ResultEntry*>& vEntries);

  // The writes asked for that no writer has taken yet.
  std::size_t waiting();

  // A batch takes further requests while it holds fewer rows than this.
  static constexpr std::size_t kBatchRows = 1024;

 private:
  struct Job {
    std::int64_t child;
    const std::vector<const ResultEntry*>* entries;
    std::promise<std::size_t> written;
  };
  void runBatch(std::unique_ptr<Database>& vDb, std::vector<Job>& vBatch);
  // The rows each job got written, in the order of the batch.
  std::vector<std::size_t> upsert(Database& vDb, std::vector<Job>& vBatch);

  ConnectionPool::Factory mFactory;
  // Last: its writers stop before what they use goes.
  BatchQueue<Job> mQueue;
};
