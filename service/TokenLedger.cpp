// The used request times per parent, swept as the window moves on.
#include "TokenLedger.h"

#include <algorithm>

TokenLedger::TokenLedger(std::int64_t vWindowSeconds, std::int64_t vStartedAt)
    : mWindow(vWindowSeconds), mStartedAt(vStartedAt) {}

std::optional<std::int64_t> TokenLedger::claim(std::int64_t vParentId, std::int64_t vNow,
                                               std::int64_t vServerNow) {
  Shard& shard = mShards[static_cast<std::uint64_t>(vParentId) % kShards];
  std::lock_guard lock(shard.mutex);
  if (vServerNow != shard.lastSweep) {
    forgetBefore(shard, vServerNow - mWindow);
    shard.lastSweep = vServerNow;
  }
  auto& used = shard.used[vParentId];
  auto taken = [&](std::int64_t t) { return std::find(used.begin(), used.end(), t) != used.end(); };
  // A token from before the start may have been used before a restart: it counts as used.
  if (vNow > mStartedAt && !taken(vNow)) {
    used.push_back(vNow);
    return std::nullopt;
  }
  std::int64_t next = vNow > mStartedAt ? vNow + 1 : mStartedAt + 1;
  while (taken(next)) ++next;
  return next;
}

void TokenLedger::forgetBefore(Shard& vShard, std::int64_t vOldest) {
  for (auto it = vShard.used.begin(); it != vShard.used.end();) {
    auto& used = it->second;
    std::erase_if(used, [&](std::int64_t t) { return t < vOldest; });
    it = used.empty() ? vShard.used.erase(it) : std::next(it);
  }
}
