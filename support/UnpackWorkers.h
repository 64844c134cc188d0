// A few threads that unpack archive entries and write them beneath the output folder, so that
// inflating and writing keep pace with reading. Each entry is still handled whole, and entries
// of one folder are written by one thread in archive order.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ZipReader.h"

class UnpackWorkers {
 public:
  // vMaxPending bounds the bytes queued and not yet written; a larger entry waits for an empty
  // queue and then goes alone.
  UnpackWorkers(const std::string& vRoot, unsigned vThreads, std::size_t vMaxPending);
  // Stops the workers; entries still queued are dropped (no file is left half written).
  ~UnpackWorkers();
  UnpackWorkers(const UnpackWorkers&) = delete;
  UnpackWorkers& operator=(const UnpackWorkers&) = delete;

  // Queues the entry, waiting while too much is pending; throws the first worker's error.
  void add(ZipReader::Entry&& vEntry);
  // Waits until every queued entry is written; throws the first worker's error.
  void finish();

 private:
  struct Worker;
  void run(Worker& vWorker);
  void stop();
  std::size_t workerOf(const std::string& vName) const;
  static std::size_t cost(const ZipReader::Entry& vEntry);

  std::mutex mMutex;
  std::condition_variable mWork;
  std::condition_variable mRoom;
  std::vector<std::unique_ptr<Worker>> mWorkers;
  std::size_t mMaxPending;
  std::size_t mPending = 0;
  bool mDone = false;
  std::exception_ptr mError;
};
