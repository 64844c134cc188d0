// Remembers which request times each parent has used, so that a token (the digest with the
// request time) is taken once. Two requests of one parent in the same second would carry the
// same token; the second is told to move its clock on by "time_sync", which the client follows.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

class TokenLedger {
 public:
  // Tokens older than the clock window can never be accepted again, so only the window is kept.
  TokenLedger(std::int64_t vWindowSeconds, std::int64_t vStartedAt);

  // Takes the time vNow for the parent. When it was used already (or lies before the service
  // started, when this memory was empty), answers the nearest later time within the window that
  // is free; the caller then answers "time_sync" with the difference. Nothing when it was taken.
  std::optional<std::int64_t> claim(std::int64_t vParentId, std::int64_t vNow,
                                    std::int64_t vServerNow);

 private:
  // The parents are spread over shards with a lock each, so that requests of different parents
  // seldom wait for each other, and the sweep of old times holds one shard at a time.
  struct Shard {
    std::mutex mutex;
    std::int64_t lastSweep = 0;
    // A parent's used times, unordered: a parent uses few within one window.
    std::unordered_map<std::int64_t, std::vector<std::int64_t>> used;
  };
  static constexpr std::size_t kShards = 64;

  static void forgetBefore(Shard& vShard, std::int64_t vOldest);

  std::int64_t mWindow;
  std::int64_t mStartedAt;
  std::array<Shard, kShards> mShards;
};
