// A fixed number of database connections shared by the worker threads: a worker leases one for
// the length of a request and waits when all are leased.
#pragma once

#include "Database.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class ConnectionPool {
 public:
  using Factory = std::function<std::unique_ptr<Database>()>;

  class Lease {
   public:
    Lease(ConnectionPool& vPool, std::unique_ptr<Database> vDb)
        : mPool(&vPool), mDb(std::move(vDb)) {}
    Lease(Lease&& vOther) noexcept = default;
    Lease& operator=(Lease&&) = delete;
    ~Lease();
    Database& operator*() const { return *mDb; }
    Database* operator->() const { return mDb.get(); }

   private:
    ConnectionPool* mPool;
    std::unique_ptr<Database> mDb;
  };

  ConnectionPool(Factory vFactory, std::size_t vSize);

  Lease lease();

  struct Usage {
    std::size_t size = 0;
    std::size_t open = 0;
    std::size_t leased = 0;
    // Leases that had to wait for a connection, since the start.
    std::uint64_t waits = 0;
  };
  Usage usage();

 private:
  void giveBack(std::unique_ptr<Database> vDb);

  Factory mFactory;
  std::size_t mSize;
  std::size_t mCreated = 0;
  std::uint64_t mWaits = 0;
  std::vector<std::unique_ptr<Database>> mIdle;
  std::mutex mMutex;
  std::condition_variable mReturned;
};
