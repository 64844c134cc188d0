// Counts failed sign-ins per account and per remote address over a sliding window, and refuses
// further tries once either count reaches its limit, before any password is checked.
#pragma once

#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

class SignInThrottle {
 public:
  using Clock = std::chrono::steady_clock;

  SignInThrottle(std::size_t vAccountLimit, std::size_t vAddressLimit,
                 std::chrono::seconds vWindow);

  bool blocked(const std::string& vAccount, const std::string& vAddress);
  void failed(const std::string& vAccount, const std::string& vAddress);
  // A correct sign-in clears the account's count; the address keeps its own.
  void succeeded(const std::string& vAccount);

 private:
  std::size_t recent(std::deque<Clock::time_point>& vTimes, Clock::time_point vNow);

  std::size_t mAccountLimit;
  std::size_t mAddressLimit;
  std::chrono::seconds mWindow;
  std::unordered_map<std::string, std::deque<Clock::time_point>> mAccounts;
  std::unordered_map<std::string, std::deque<Clock::time_point>> mAddresses;
  std::mutex mMutex;
};
