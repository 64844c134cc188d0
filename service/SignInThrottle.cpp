// Sliding-window counts of failed sign-ins.
#include "SignInThrottle.h"

SignInThrottle::SignInThrottle(std::size_t vAccountLimit, std::size_t vAddressLimit,
                               std::chrono::seconds vWindow)
    : mAccountLimit(vAccountLimit), mAddressLimit(vAddressLimit), mWindow(vWindow) {}

std::size_t SignInThrottle::recent(std::deque<Clock::time_point>& vTimes, Clock::time_point vNow) {
  while (!vTimes.empty() && vTimes.front() + mWindow < vNow) vTimes.pop_front();
  return vTimes.size();
}

bool SignInThrottle::blocked(const std::string& vAccount, const std::string& vAddress) {
  std::lock_guard lock(mMutex);
  auto now = Clock::now();
  auto account = mAccounts.find(vAccount);
  if (account != mAccounts.end() && recent(account->second, now) >= mAccountLimit) return true;
  auto address = mAddresses.find(vAddress);
  return address != mAddresses.end() && recent(address->second, now) >= mAddressLimit;
}

namespace {

// Past this many keys, keys whose failures have all left the window are dropped.
constexpr std::size_t kSweepAt = 10000;

}  // namespace

void SignInThrottle::failed(const std::string& vAccount, const std::string& vAddress) {
  std::lock_guard lock(mMutex);
  auto now = Clock::now();
  for (auto* map : {&mAccounts, &mAddresses}) {
    if (map->size() < kSweepAt) continue;
    for (auto it = map->begin(); it != map->end();)
      it = recent(it->second, now) == 0 ? map->erase(it) : std::next(it);
  }
  // Counts stop growing at the limit, so that a flood costs no memory beyond it.
  auto& account = mAccounts[vAccount];
  if (recent(account, now) < mAccountLimit) account.push_back(now);
  auto& address = mAddresses[vAddress];
  if (recent(address, now) < mAddressLimit) address.push_back(now);
}

void SignInThrottle::succeeded(const std::string& vAccount) {
  std::lock_guard lock(mMutex);
  mAccounts.erase(vAccount);
}
