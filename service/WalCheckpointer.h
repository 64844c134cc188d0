// Copies an SQLite file's write-ahead log back into the file on a thread of its own, so that the
// writer's commits never wait behind a checkpoint and its sync of the main file.
#pragma once

#include "SqliteDatabase.h"

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

class WalCheckpointer {
 public:
  explicit WalCheckpointer(const std::filesystem::path& vFile);
  ~WalCheckpointer();
  WalCheckpointer(const WalCheckpointer&) = delete;
  WalCheckpointer& operator=(const WalCheckpointer&) = delete;

 private:
  void work();

  std::unique_ptr<SqliteDatabase> mDb;
  bool mStopping = false;
  std::mutex mMutex;
  std::condition_variable mStop;
  std::thread mWorker;
};
