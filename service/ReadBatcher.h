// Reads of one kind that many requests make at once go to PostgreSQL together: the ids asked for
// while the readers are busy are read by the next free reader, in one statement for all of them.
// This saves a round trip and a wake-up of a server process for nearly every request.
#pragma once

#include "BatchQueue.h"
#include "ConnectionPool.h"
#include "Database.h"

#include <cstdint>
#include <future>
#include <string>
#include <vector>

class ReadBatcher {
 public:
  using Rows = std::vector<Database::Row>;

  // vSql reads the rows of the ids in its one parameter, a PostgreSQL array ("= ANY($1)"), and
  // gives as its first column the id each row belongs to. Each reader has a connection of its
  // own from vFactory, made on first need.
  ReadBatcher(ConnectionPool::Factory vFactory, std::string vSql, std::size_t vReaders);
  // Answers the reads asked for so far, then stops the readers.
  ~ReadBatcher() = default;
  ReadBatcher(const ReadBatcher&) = delete;
  ReadBatcher& operator=(const ReadBatcher&) = delete;

  // The statement's rows for vId, in the statement's order; throws the statement's failure.
  Rows read(std::int64_t vId);

  // The reads asked for that no reader has taken yet.
  std::size_t waiting();
  const BatchCounts& counts() const { return mQueue.counts(); }

  // At most this many ids go into one statement.
  static constexpr std::size_t kMaxBatch = 256;

 private:
  struct Job {
    std::int64_t id;
    std::promise<Rows> rows;
  };
  void runBatch(std::unique_ptr<Database>& vDb, std::vector<Job>& vBatch);

  ConnectionPool::Factory mFactory;
  const std::string mSql;
  // Last: its readers stop before what they use goes.
  BatchQueue<Job> mQueue;
};
