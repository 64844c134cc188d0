// The checks that must hold across every service on one PostgreSQL database: a request time is
// taken once per parent whichever service it reaches, and failed sign-ins count together.
#pragma once

#include "BatchQueue.h"
#include "ConnectionPool.h"

#include <condition_variable>
#include <cstdint>
#include <future>
#include <mutex>
#include <string>
#include <thread>

class SharedLedger {
 public:
  struct Limits {
    std::size_t keyLimit = 10;
    std::size_t sourceLimit = 50;
    std::int64_t windowSeconds = 900;
    // How far behind the clock a used time must lie before it is forgotten: past the clock
    // window, and past the clocks of the other services, which may differ a little.
    std::int64_t keepSeconds = 180;
  };
  enum class Claim { Taken, Used, Blocked };

  // Claims go out in batches on vClaimers connections of their own from vFactory; failures and
  // the sweep of old rows use one more. Makes the tables when they are missing.
  SharedLedger(ConnectionPool::Factory vFactory, Limits vLimits, std::size_t vClaimers = 1);
  // Answers the claims asked for so far, then stops.
  ~SharedLedger();
  SharedLedger(const SharedLedger&) = delete;
  SharedLedger& operator=(const SharedLedger&) = delete;

  // Takes the parent's time vAt for this request, unless another request (on any service) took
  // it; Blocked when the account on this source (vKey, may be empty) or the source (vSource) has
  // reached its limit of failures meanwhile. Throws the statement's failure.
  Claim claim(std::int64_t vParentId, std::int64_t vAt, const std::string& vKey,
              const std::string& vSource, std::int64_t vNow);
  // The same, started now and answered later, so that the claim's round trip runs beside the
  // read of the parent.
  std::future<Claim> claimLater(std::int64_t vParentId, std::int64_t vAt, const std::string& vKey,
                                const std::string& vSource, std::int64_t vNow);
  // Gives a time claimed for a request that was then refused back to the parent.
  void release(std::int64_t vParentId, std::int64_t vAt);
  // The parent's first time after vAt that no request has taken yet, for the "time_sync" that
  // answers a time taken elsewhere.
  std::int64_t nextFree(std::int64_t vParentId, std::int64_t vAt);
  // Counts a failure of the key (may be empty) and of the source; answers whether either was
  // at its limit already, so that the request is answered as one refused before its check.
  bool failed(const std::string& vKey, const std::string& vSource, std::int64_t vNow);
  // Whether the account on this source (vKey, may be empty) or the source is blocked now, on any
  // service: for a sign-in that claims no request time.
  bool blocked(const std::string& vKey, const std::string& vSource, std::int64_t vNow);
  // A correct sign-in clears the key's count everywhere; the source keeps its own.
  void succeeded(const std::string& vKey);
  // Drops the used times and failures that can no longer matter.
  void sweep(std::int64_t vNow);

  const BatchCounts& counts() const { return mQueue.counts(); }

  static constexpr std::size_t kMaxBatch = 256;

 private:
  struct Job {
    std::int64_t parent;
    std::int64_t at;
    std::string key;
    std::string source;
    std::int64_t now;
    std::promise<Claim> claim;
  };
  void runBatch(std::unique_ptr<Database>& vDb, std::vector<Job>& vBatch);
  // Answers whether the key was at vLimit already; counts the failure otherwise.
  bool count(Database& vDb, const std::string& vKey, std::size_t vLimit, std::int64_t vNow);
  void sweepEvery(std::chrono::seconds vPeriod);

  ConnectionPool::Factory mFactory;
  Limits mLimits;
  ConnectionPool mOwn;
  std::mutex mMutex;
  std::condition_variable mStop;
  bool mStopping = false;
  std::thread mSweeper;
  // Last: its claimers stop before what they use goes.
  BatchQueue<Job> mQueue;
};
