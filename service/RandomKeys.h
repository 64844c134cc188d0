// The keys a cache shard holds, in a list that gives one at random and lets any one go, each in
// constant time: the caches make room by dropping an entry picked at random.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

class RandomKeys {
 public:
  explicit RandomKeys(unsigned vSeed = 1) : mPick(vSeed) {}

  // Answers the key's place, which the cache keeps with its entry.
  std::size_t add(std::int64_t vKey);
  // A key at random; the list must not be empty.
  std::int64_t pick();
  // Takes out the key at vPlace. The last key moves into that place: answers it, so that the
  // cache can keep its new place.
  std::int64_t remove(std::size_t vPlace);
  bool empty() const { return mKeys.empty(); }

 private:
  std::vector<std::int64_t> mKeys;
  std::minstd_rand mPick;
};
