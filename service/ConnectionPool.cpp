// Connections are made on first need, up to the pool's size, and reused after that.
#include "ConnectionPool.h"

// Reuses an idle connection before making a new one. A lease's destructor sends its connection
// back through giveBack, which wakes one waiting thread; a moved-from lease holds null and returns
// nothing.
ConnectionPool::Lease::~Lease() {
  if (mDb) mPool->giveBack(std::move(mDb));
}

ConnectionPool::ConnectionPool(Factory vFactory, std::size_t vSize)
    : mFactory(std::move(vFactory)), mSize(vSize == 0 ? 1 : vSize) {}

ConnectionPool::Lease ConnectionPool::lease() {
  std::unique_lock lock(mMutex);
  if (mIdle.empty() && mCreated >= mSize) ++mWaits;
  mReturned.wait(lock, [&] { return !mIdle.empty() || mCreated < mSize; });
  if (!mIdle.empty()) {
    auto db = std::move(mIdle.back());
    mIdle.pop_back();
    return Lease(*this, std::move(db));
  }
  // The place is counted before the lock is released, so that other threads cannot pass mSize
  // while the factory runs unlocked.
  ++mCreated;
  lock.unlock();
  try {
    return Lease(*this, mFactory());
  } catch (...) {
    std::lock_guard again(mMutex);
    --mCreated;
    mReturned.notify_one();
    throw;
  }
}

void ConnectionPool::giveBack(std::unique_ptr<Database> vDb) {
  {
    std::lock_guard lock(mMutex);
    mIdle.push_back(std::move(vDb));
  }
  mReturned.notify_one();
}

ConnectionPool::Usage ConnectionPool::usage() {
  std::lock_guard lock(mMutex);
  return {mSize, mCreated, mCreated - mIdle.size(), mWaits};
}
