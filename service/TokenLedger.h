// Remembers which request times each parent has used, so that a token (the digest with the
// request time) is taken once, also across a restart. Two requests of one parent in the same
// second would carry the same token; the second is told to move its clock on by "time_sync",
// which the client follows.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

class TokenLedger {
 public:
  // Times up to vUntil of the parent may have been used before a restart: the database keeps
  // that bound for every time taken ahead of the clock. A time at or behind the clock needs
  // none: after a restart every time up to the start counts as used.
  struct Reservation {
    std::int64_t parentId = 0;
    std::int64_t until = 0;
  };
  // Writes a reservation durably; throws when it cannot.
  using Reserve = std::function<void(std::int64_t vParentId, std::int64_t vUntil)>;

  // Tokens older than the clock window can never be accepted again, so only the window is kept:
  // at most kMaxWindow seconds on either side of the clock. vKept: the reservations made before
  // the start.
  TokenLedger(std::int64_t vWindowSeconds, std::int64_t vStartedAt,
              const std::vector<Reservation>& vKept = {}, Reserve vReserve = {});

  // Takes the time vNow for the parent. When it was used already (or may have been, before the
  // start), answers the nearest later time that is free; the caller then answers "time_sync"
  // with the difference. Nothing when it was taken; a time far ahead is reserved in the
  // database first. A time behind the window counts as used; one further ahead than the ledger
  // holds answers a time past the window.
  std::optional<std::int64_t> claim(std::int64_t vParentId, std::int64_t vNow,
                                    std::int64_t vServerNow);

  static constexpr std::int64_t kMaxWindow = 63;

 private:
  static constexpr std::int64_t kSpan = 128;
  struct Parent {
    // The times used, a bit each from `first` on: the window on both sides of the clock fits in
    // kSpan seconds, so a parent costs the same however many requests it makes.
    std::int64_t first = 0;
    std::array<std::uint64_t, 2> used{};
    // Every time up to this may have been used before the start.
    std::int64_t floor = 0;
    // The database holds a reservation up to this.
    std::int64_t reserved = 0;
  };
  // The parents are spread over shards with a lock each, so that requests of different parents
  // seldom wait for each other, and the sweep of old times holds one shard at a time.
  struct Shard {
    std::mutex mutex;
    std::int64_t lastSweep = 0;
    std::unordered_map<std::int64_t, Parent> parents;
  };
  static constexpr std::size_t kShards = 64;

  Shard& shardOf(std::int64_t vParentId);
  void forgetBefore(Shard& vShard, std::int64_t vOldest);
  // Moves the parent's first second on to vFirst, forgetting the times before it.
  static void moveTo(Parent& vParent, std::int64_t vFirst);
  static bool isUsed(const Parent& vParent, std::int64_t vTime);

  std::int64_t mWindow;
  std::int64_t mFloor;
  Reserve mReserve;
  std::array<Shard, kShards> mShards;
};
