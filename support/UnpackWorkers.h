// A few threads that unpack archive entries beneath a folder, so that inflating and writing keep
// pace with reading. Each streams its entry through buffers of its own, whatever the entry's size.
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
  UnpackWorkers(const ZipReader& vReader, const std::string& vRoot, unsigned vThreads);
  // Stops the workers; entries still queued are dropped.
  ~UnpackWorkers();
  UnpackWorkers(const UnpackWorkers&) = delete;
  UnpackWorkers& operator=(const UnpackWorkers&) = delete;

  // Queues the entry, waiting while many are queued; throws the first worker's error.
  void add(const ZipReader::Entry& vEntry);
  // Waits until every queued entry is written; throws the first worker's error.
  void finish();

 private:
  struct Worker;
  void run(Worker& vWorker);
  void unpack(Worker& vWorker, const ZipReader::Entry& vEntry);
  void stop();

  const ZipReader& mReader;
  std::mutex mMutex;
  std::condition_variable mWork;
  std::condition_variable mRoom;
  std::deque<ZipReader::Entry> mQueue;
  std::vector<std::unique_ptr<Worker>> mWorkers;
  bool mDone = false;
  std::exception_ptr mError;
};
