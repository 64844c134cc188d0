// The families of a SQLite file (each parent's sign-in data with its children), which one service
// alone writes: kept in memory as they are read and written, so that AccountSync reads nothing.
#pragma once

#include "RandomKeys.h"
#include "Store.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class FamilyCache {
 public:
  using Family = std::shared_ptr<const Store::Parent>;

  // Holds at most about vBudgetBytes of families; 0 keeps none.
  explicit FamilyCache(std::size_t vBudgetBytes);

  // The parent with its children as last kept, or nothing.
  Family find(std::int64_t vParentId) const;
  // Taken before the family is read from the file. A read may be kept only when no write of the
  // parent came between, since what it read may be older than that write.
  std::uint64_t ticket(std::int64_t vParentId) const;
  void keep(std::uint64_t vTicket, Store::Parent vFamily);

  // What a committed write changed. Each changes only a family already kept, and voids the reads
  // under way. A child's coming and going are applied to what is kept whatever order two writes
  // report them in; a parent's digests are dropped instead, since two new passwords reported in
  // the wrong order would leave the older one kept.
  void added(Store::Parent vNewParent);
  void addChild(std::int64_t vParentId, Store::Child vChild);
  void removeChild(std::int64_t vParentId, std::int64_t vChildId);
  void drop(std::int64_t vParentId);

  // The bytes of the families kept now.
  std::size_t bytes() const;

 private:
  struct Slot {
    Family family;
    std::size_t bytes = 0;
    // Where the parent stands in its shard's keys.
    std::size_t place = 0;
  };
  struct Shard {
    mutable std::mutex lock;
    std::uint64_t writes = 0;
    std::unordered_map<std::int64_t, Slot> slots;
    // The parents kept, so that one can be picked at random to make room.
    RandomKeys keys;
    std::size_t bytes = 0;
  };
  static constexpr std::size_t kShards = 64;

  Shard& shardOf(std::int64_t vParentId) const;
  // Under the shard's lock, on a copy of the family when it is kept.
  void changeChildren(std::int64_t vParentId,
                      const std::function<void(std::vector<Store::Child>&)>& vChange);
  // Under the shard's lock: puts vFamily in place of any kept before, making room first.
  void put(Shard& vShard, std::int64_t vParentId, Family vFamily);
  static void remove(Shard& vShard, std::unordered_map<std::int64_t, Slot>::iterator vAt);
  static std::size_t sizeOf(const Store::Parent& vFamily);

  std::size_t mShardBudget;
  mutable std::array<Shard, kShards> mShards;
};
