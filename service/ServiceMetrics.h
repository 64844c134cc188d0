// The service's counts for Prometheus: requests and their durations per command, failures per
// error code; written by the workers without a lock, read as text by the metrics listener.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

class ServiceMetrics {
 public:
  // The commands of the protocol, then "media" and "other" (health, unknown paths, refusals).
  static constexpr std::array<std::string_view, 14> kKinds = {"SignIn",
                                                              "SignUp",
                                                              "ForgetPassword",
                                                              "ChangePassword",
                                                              "AccountSync",
                                                              "CreateChild",
                                                              "DeleteChild",
                                                              "ResultSync",
                                                              "RetrieveGameAccessData",
                                                              "UpdateGameAccessData",
                                                              "RetrieveAppVersion",
                                                              "parents",
                                                              "media",
                                                              "other"};
  // Upper bounds of the duration buckets, in seconds; the last bucket is +Inf.
  static constexpr std::array<double, 12> kBounds = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                     0.05,   0.1,   0.25,   0.5,   1,    2.5};
  static constexpr int kMaxCode = 31;

  // The place of a command's name in kKinds; "other" for any other text, so that nothing a client
  // writes becomes a label.
  static std::size_t kindOf(std::string_view vCommand);

  void record(std::size_t vKind, double vSeconds, int vHttpStatus, std::string_view vStatus,
              int vCode);
  // The counts as Prometheus text lines.
  std::string text() const;

 private:
  struct Kind {
    std::atomic<std::uint64_t> count{0};
    std::atomic<std::uint64_t> micros{0};
    std::array<std::atomic<std::uint64_t>, kBounds.size() + 1> buckets{};
  };
  std::array<Kind, kKinds.size()> mKinds;
  std::array<std::atomic<std::uint64_t>, kMaxCode + 1> mCodes{};
  std::atomic<std::uint64_t> mTimeSyncs{0};
  std::atomic<std::uint64_t> mHttpErrors{0};
};
