// Sliding-window counts of failed sign-ins, in tables of bounded size.
#include "SignInThrottle.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

// Remembers when recent sign-ins failed, per key and per source address, and blocks whichever has
// reached its limit within the window. failed adds to both tables, blocked reads them and
// succeeded forgets the key alone. Each table pairs a map with a list ordered by latest failure,
// whose front is dropped first. mHeld mirrors the number of entries, so that blocked can skip the
// mutex while both tables are empty.
SignInThrottle::SignInThrottle(std::size_t vKeyLimit, std::size_t vAddressLimit,
                               std::chrono::seconds vWindow, std::size_t vMaxKeys)
    : mKeyLimit(vKeyLimit), mAddressLimit(vAddressLimit), mWindow(vWindow), mMaxKeys(vMaxKeys) {}

std::string SignInThrottle::pairKey(const std::string& vAccount, const std::string& vAddress) {
  return vAccount + '\n' + sourceOf(vAddress);
}

std::string SignInThrottle::sourceOf(const std::string& vAddress) {
  in6_addr address{};
  if (vAddress.find(':') == std::string::npos ||
      inet_pton(AF_INET6, vAddress.c_str(), &address) != 1)
    return vAddress;
  // An IPv4 address written as IPv6 stays whole.
  if (IN6_IS_ADDR_V4MAPPED(&address)) return vAddress;
  // Clears the last 8 of 16 bytes, so all hosts of one /64 network share a count.
  std::memset(address.s6_addr + 8, 0, 8);
  char text[INET6_ADDRSTRLEN];
  inet_ntop(AF_INET6, &address, text, sizeof text);
  return std::string(text) + "/64";
}

std::size_t SignInThrottle::recent(std::vector<Clock::time_point>& vTimes,
                                   Clock::time_point vNow) const {
  // Times are appended in order, so those before the first fresh one are all stale. A failure
  // exactly mWindow old still counts.
  auto fresh = std::find_if(vTimes.begin(), vTimes.end(),
                            [&](Clock::time_point t) { return t + mWindow >= vNow; });
  vTimes.erase(vTimes.begin(), fresh);
  return vTimes.size();
}

bool SignInThrottle::over(Table& vTable, const std::string& vKey, std::size_t vLimit,
                          Clock::time_point vNow) {
  auto it = vTable.counts.find(vKey);
  return it != vTable.counts.end() && recent(it->second.times, vNow) >= vLimit;
}

void SignInThrottle::count(Table& vTable, const std::string& vKey, std::size_t vLimit,
                           Clock::time_point vNow) {
  // Keys whose failures have all left the window go first, then the oldest when still full.
  while (!vTable.order.empty()) {
    auto oldest = vTable.counts.find(*vTable.order.front());
    bool stale = recent(oldest->second.times, vNow) == 0;
    // Stopping below mMaxKeys leaves room for the key inserted next.
    if (!stale && vTable.counts.size() < mMaxKeys) break;
    vTable.order.pop_front();
    vTable.counts.erase(oldest);
  }
  // The list points at the map's own keys, so an entry must leave both together.
  auto [it, added] = vTable.counts.try_emplace(vKey);
  Counts& c = it->second;
  if (added)
    c.place = vTable.order.insert(vTable.order.end(), &it->first);
  else
    vTable.order.splice(vTable.order.end(), vTable.order, c.place);
  // Counts stop growing at the limit, so that a flood costs no memory beyond it.
  if (recent(c.times, vNow) < vLimit) c.times.push_back(vNow);
}

bool SignInThrottle::blocked(const std::string& vKey, const std::string& vAddress) {
  // Every request asks, from every thread; nearly always nobody has failed.
  if (mHeld.load(std::memory_order_acquire) == 0) return false;
  std::lock_guard lock(mMutex);
  auto now = Clock::now();
  // An empty key skips its own table, but the source is checked regardless.
  return (!vKey.empty() && over(mKeys, vKey, mKeyLimit, now)) ||
         over(mAddresses, sourceOf(vAddress), mAddressLimit, now);
}

void SignInThrottle::failed(const std::string& vKey, const std::string& vAddress) {
  std::lock_guard lock(mMutex);
  auto now = Clock::now();
  if (!vKey.empty()) count(mKeys, vKey, mKeyLimit, now);
  count(mAddresses, sourceOf(vAddress), mAddressLimit, now);
  // Stored under the lock after the change, for blocked to read without it.
  mHeld.store(mKeys.counts.size() + mAddresses.counts.size(), std::memory_order_release);
}

void SignInThrottle::succeeded(const std::string& vKey) {
  std::lock_guard lock(mMutex);
  auto it = mKeys.counts.find(vKey);
  if (it == mKeys.counts.end()) return;
  // The place is held in the map entry, so the list goes first.
  mKeys.order.erase(it->second.place);
  mKeys.counts.erase(it);
  mHeld.store(mKeys.counts.size() + mAddresses.counts.size(), std::memory_order_release);
}

std::size_t SignInThrottle::size() {
  std::lock_guard lock(mMutex);
  return mKeys.counts.size() + mAddresses.counts.size();
}
