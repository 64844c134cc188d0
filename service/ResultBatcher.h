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

  struct Outcome {
    std::size_t written = 0;
    // The child's results version went from the one asked for to the new one in this write, with
    // no other write between: the list read at that version and these entries are the child's
    // list now, once all were written.
    bool moved = false;
  };
  // Writes each of the child's entries that is new or newer than the stored one, all or none,
  // and gives the child's results a new version: vNewVersion, or one more where the stored
  // version was no longer vReadVersion, the version of the list the entries were weighed against.
  // An entry that another request in the same batch writes newer for the same guid is not
  // written. Throws the statement's failure. The entries (one per guid) stay the caller's and must
  // live until the answer. vSyncedAt is kept as the child's last sync, unless it had a later one.
  Outcome write(std::int64_t vChildId, const std::vector<const ResultEntry*>& vEntries,
                std::int64_t vReadVersion, std::int64_t vNewVersion, std::int64_t vSyncedAt = 0);

  // The writes asked for that no writer has taken yet.
  std::size_t waiting();
  const BatchCounts& counts() const { return mQueue.counts(); }

  // A batch takes further requests while it holds fewer rows than this.
  static constexpr std::size_t kBatchRows = 1024;

 private:
  struct Job {
    std::int64_t child;
    const std::vector<const ResultEntry*>* entries;
    std::int64_t readVersion;
    std::int64_t newVersion;
    std::int64_t syncedAt;
    std::promise<Outcome> outcome;
  };
  void runBatch(std::unique_ptr<Database>& vDb, std::vector<Job>& vBatch);
  // What each job got written, in the order of the batch.
  std::vector<Outcome> upsert(Database& vDb, std::vector<Job>& vBatch);

  ConnectionPool::Factory mFactory;
  // Last: its writers stop before what they use goes.
  BatchQueue<Job> mQueue;
};
