// The used request times per parent, swept as the window moves on.
#include "TokenLedger.h"

TokenLedger::TokenLedger(std::int64_t vWindowSeconds, std::int64_t vStartedAt)
    : mWindow(vWindowSeconds), mStartedAt(vStartedAt) {}

std::optional<std::int64_t> TokenLedger::claim(std::int64_t vParentId, std::int64_t vNow,
                                               std::int64_t vServerNow) {
  std::lock_guard lock(mMutex);
  if (vServerNow != mLastSweep) {
    forgetBefore(vServerNow - mWindow);
    mLastSweep = vServerNow;
  }
  auto& used = mUsed[vParentId];
  // A token from before the start may have been used before a restart: it counts as used.
  if (vNow > mStartedAt && used.insert(vNow).second) return std::nullopt;
  std::int64_t next = vNow > mStartedAt ? vNow + 1 : mStartedAt + 1;
  while (used.count(next)) ++next;
  return next;
}

void TokenLedger::forgetBefore(std::int64_t vOldest) {
  for (auto it = mUsed.begin(); it != mUsed.end();) {
    auto& used = it->second;
    used.erase(used.begin(), used.lower_bound(vOldest));
    it = used.empty() ? mUsed.erase(it) : std::next(it);
  }
}
