// The used request times per parent, swept as the window moves on, with the reservations that
// carry them over a restart.
#include "TokenLedger.h"

#include <algorithm>
#include <stdexcept>

TokenLedger::TokenLedger(std::int64_t vWindowSeconds, std::int64_t vStartedAt,
                         const std::vector<Reservation>& vKept, Reserve vReserve)
    : mWindow(vWindowSeconds), mFloor(vStartedAt), mReserve(std::move(vReserve)) {
  static_assert(2 * kMaxWindow + 1 <= kSpan);
  if (mWindow < 0 || mWindow > kMaxWindow)
    throw std::invalid_argument("the token window must be 0 to 63 seconds");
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
    auto [at, fresh] = shard.parents.try_emplace(vParentId);
    Parent& parent = at->second;
    if (fresh) parent.first = vServerNow - mWindow;
    // A clock set back keeps what it knew: the seconds before `first` stay used.
    if (vServerNow - mWindow > parent.first) moveTo(parent, vServerNow - mWindow);
    std::int64_t floor = std::max({mFloor, parent.floor, parent.first - 1});
    auto taken = [&](std::int64_t t) { return t <= floor || isUsed(parent, t); };
    if (vNow >= parent.first + kSpan) return vServerNow + mWindow + 1;
    if (taken(vNow)) {
      std::int64_t next = std::max(vNow, floor) + 1;
      while (taken(next)) ++next;
      return next;
    }
    auto bit = static_cast<std::uint64_t>(vNow - parent.first);
    parent.used[bit / 64] |= std::uint64_t(1) << (bit % 64);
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
    if (vOldest > p.first) moveTo(p, vOldest);
    bool spent = p.used[0] == 0 && p.used[1] == 0 && p.floor < vOldest && p.reserved < vOldest;
    it = spent ? vShard.parents.erase(it) : std::next(it);
  }
}

void TokenLedger::moveTo(Parent& vParent, std::int64_t vFirst) {
  std::int64_t by = vFirst - vParent.first;
  vParent.first = vFirst;
  auto& w = vParent.used;
  if (by >= kSpan) {
    w = {0, 0};
  } else if (by >= 64) {
    w = {w[1] >> (by - 64), 0};
  } else if (by > 0) {
    w = {(w[0] >> by) | (w[1] << (64 - by)), w[1] >> by};
  }
}

bool TokenLedger::isUsed(const Parent& vParent, std::int64_t vTime) {
  if (vTime < vParent.first || vTime >= vParent.first + kSpan) return false;
  auto bit = static_cast<std::uint64_t>(vTime - vParent.first);
  return (vParent.used[bit / 64] >> (bit % 64)) & 1;
}
