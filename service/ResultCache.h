// The children's result lists as last read or written, packed small, each with the version the
// store gave the list then. A list is used only while the store still holds that version.
#pragma once

#include "RandomKeys.h"
#include "ResultEntry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class ResultCache {
 public:
  struct List {
    std::int64_t version = 0;
    std::size_t entries = 0;
    std::string packed;
  };

  // Holds at most about vBudgetBytes of lists; 0 keeps none.
  explicit ResultCache(std::size_t vBudgetBytes);

  // The child's list as last kept, or nothing.
  std::shared_ptr<const List> find(std::int64_t vChildId) const;
  // Keeps vList as the child's list at vVersion, in place of any list kept before.
  void keep(std::int64_t vChildId, std::int64_t vVersion, const std::vector<ResultEntry>& vList);
  void drop(std::int64_t vChildId);
  // The bytes of the lists kept now.
  std::size_t bytes() const;

  static std::string pack(const std::vector<ResultEntry>& vList);
  static std::vector<ResultEntry> unpack(const List& vList);

 private:
  struct Slot {
    std::shared_ptr<const List> list;
    // Where the child stands in its shard's keys.
    std::size_t place = 0;
  };
  struct Shard {
    mutable std::mutex lock;
    std::unordered_map<std::int64_t, Slot> slots;
    // The children kept, so that one can be picked at random to make room.
    RandomKeys keys;
    std::size_t bytes = 0;
  };
  static constexpr std::size_t kShards = 16;

  Shard& shardOf(std::int64_t vChildId) const;
  static void remove(Shard& vShard, std::unordered_map<std::int64_t, Slot>::iterator vAt);

  std::size_t mShardBudget;
  mutable std::array<Shard, kShards> mShards;
};
