// Passive checkpoints at a steady pace: they never block the writer or the readers.
#include "WalCheckpointer.h"

#include <chrono>

namespace {

// Often enough that the log stays a few megabytes under a steady stream of writes.
constexpr auto kCheckpointPeriod = std::chrono::milliseconds(200);

}  // namespace

WalCheckpointer::WalCheckpointer(const std::filesystem::path& vFile)
    : mDb(std::make_unique<SqliteDatabase>(vFile)), mWorker([this] { work(); }) {}

WalCheckpointer::~WalCheckpointer() {
  {
    std::lock_guard lock(mMutex);
    mStopping = true;
  }
  mStop.notify_one();
  mWorker.join();
}

void WalCheckpointer::work() {
  std::unique_lock lock(mMutex);
  while (!mStop.wait_for(lock, kCheckpointPeriod, [&] { return mStopping; })) {
    try {
      mDb->executeScript("PRAGMA wal_checkpoint(PASSIVE)");
    } catch (const Database::Failure&) {
      // What is committed stays safe in the log; the next round copies it.
    }
  }
}
