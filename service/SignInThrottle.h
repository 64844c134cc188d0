// Counts failed sign-ins and token checks over a sliding window, per key (an account with the
// source address it was tried from) and per source address, and refuses further tries once
// either count reaches its limit, before any password is checked. No key is an account alone, so
// that nobody elsewhere can lock a family out. The tables hold at most a bounded number of keys.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class SignInThrottle {
 public:
  using Clock = std::chrono::steady_clock;

  SignInThrottle(std::size_t vKeyLimit, std::size_t vAddressLimit, std::chrono::seconds vWindow,
                 std::size_t vMaxKeys = kMaxKeys);

  // Past this many keys in a table, the key whose last failure is oldest is forgotten.
  static constexpr std::size_t kMaxKeys = 20000;

  // The key of an account tried from a source address.
  static std::string pairKey(const std::string& vAccount, const std::string& vAddress);
  // What stands for a source address: the address itself, for IPv6 its /64 network, which one
  // household or one attacker holds whole.
  static std::string sourceOf(const std::string& vAddress);

  // An empty vKey counts against the address alone.
  bool blocked(const std::string& vKey, const std::string& vAddress);
  void failed(const std::string& vKey, const std::string& vAddress);
  // A correct sign-in clears the key's count; the address keeps its own.
  void succeeded(const std::string& vKey);
  // The keys held in both tables.
  std::size_t size();

 private:
  // One key's failures within the window, oldest first, and its place in the table's order.
  struct Counts {
    std::vector<Clock::time_point> times;
    std::list<const std::string*>::iterator place;
  };
  // Keys in the order of their last failure, so that the oldest is dropped first.
  struct Table {
    std::unordered_map<std::string, Counts> counts;
    std::list<const std::string*> order;
  };

  std::size_t recent(std::vector<Clock::time_point>& vTimes, Clock::time_point vNow) const;
  bool over(Table& vTable, const std::string& vKey, std::size_t vLimit, Clock::time_point vNow);
  void count(Table& vTable, const std::string& vKey, std::size_t vLimit, Clock::time_point vNow);

  std::size_t mKeyLimit;
  std::size_t mAddressLimit;
  std::chrono::seconds mWindow;
  std::size_t mMaxKeys;
  Table mKeys;
  Table mAddresses;
  // The keys held in both tables, read without the lock.
  std::atomic<std::size_t> mHeld{0};
  std::mutex mMutex;
};
