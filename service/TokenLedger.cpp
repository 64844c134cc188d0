// The used request times per parent, swept as the window moves on, with the reservations that
// carry them over a restart.
#include "TokenLedger.h"

#include <algorithm>

TokenLedger::TokenLedger(std::int64_t vWindowSeconds, std::int64_t vStartedAt,
                         const std::vector<Reservation>& vKept, Reserve vReserve)
    : mWindow(vWindowSeconds), mFloor(vStartedAt), mReserve(std::move(vReserve)) {
  for (const auto& r : vKept) {
    if (r.until <= mFloor) continue;
    Parent& p = shardOf(r.parentId).parents[r.parentId];
    p.floor = std::max(p.floor, r.until);
    p.reserved = p.floor;
  }
}

TokenLedger::Shard& TokenLedger::shardOf(std::int64_t vParentId) {
  return mShards[static_cast<std::uint64_t>(vParentId) % kShards];
}

std::optional<std::int64_t> TokenLedger::claim(std::int64_t vParentId, std::int64_t vNow,
                                               std::int64_t vServerNow) {
  Shard& shard = shardOf(vParentId);
  std::int64_t until = 0;
  {
    std::lock_guard lock(shard.mutex);
    if (vServerNow != shard.lastSweep) {
      forgetBefore(shard, vServerNow - mWindow);
      shard.lastSweep = vServerNow;
    }
    Parent& parent = shard.parents[vParentId];
    std::int64_t floor = std::max(mFloor, parent.floor);
    auto taken = [&](std::int64_t t) {
      return t <= floor ||
             std::find(parent.used.begin(), parent.used.end(), t) != parent.used.end();
    };
    if (taken(vNow)) {
      std::int64_t next = std::max(vNow, floor) + 1;
      while (taken(next)) ++next;
      return next;
    }
    parent.used.push_back(vNow);
    if (!mReserve || vNow <= vServerNow || vNow <= parent.reserved) return std::nullopt;
    // One reservation covers the rest of the window, so that a parent ahead of the clock writes
    // one at most once a second.
    until = vServerNow + mWindow;
  }
  // Written before the request runs, without the shard's lock: other parents need not wait.
  mReserve(vParentId, until);
  std::lock_guard lock(shard.mutex);
  Parent& parent = shard.parents[vParentId];
  parent.reserved = std::max(parent.reserved, until);
  return std::nullopt;
}

void TokenLedger::forgetBefore(Shard& vShard, std::int64_t vOldest) {
  for (auto it = vShard.parents.begin(); it != vShard.parents.end();) {
    auto& p = it->second;
    std::erase_if(p.used, [&](std::int64_t t) { return t < vOldest; });
    bool spent = p.used.empty() && p.floor < vOldest && p.reserved < vOldest;
    it = spent ? vShard.parents.erase(it) : std::next(it);
  }
}
