// Histograms with fixed buckets, kept as plain counters that the text adds up.
#include "ServiceMetrics.h"

#include <cstdio>

// Counts answered requests in atomic counters and writes them out as Prometheus text. A caller
// turns a command's name into an index with kindOf(), passes it to record() after the answer, and
// text() later reads the same counters without stopping the writers. The search leaves out the
// last three names, so a client that sends "media" or "parents" as its command is counted as
// "other".
std::size_t ServiceMetrics::kindOf(std::string_view vCommand) {
  for (std::size_t i = 0; i + 3 < kKinds.size(); ++i)
    if (kKinds[i] == vCommand) return i;
  return kKinds.size() - 1;
}

// Relaxed order is enough, because each counter stands alone and no other data is published
// through it. An index out of range falls to "other".
void ServiceMetrics::record(std::size_t vKind, double vSeconds, int vHttpStatus,
                            std::string_view vStatus, int vCode) {
  Kind& k = mKinds[vKind < mKinds.size() ? vKind : mKinds.size() - 1];
  k.count.fetch_add(1, std::memory_order_relaxed);
  k.micros.fetch_add(static_cast<std::uint64_t>(vSeconds * 1e6), std::memory_order_relaxed);
  // Finds the first bound that is not below the duration: 0.003 s passes three bounds and lands in
  // place 3, up to 0.005. At 3 s it passes all twelve and lands in the extra +Inf place.
  std::size_t b = 0;
  while (b < kBounds.size() && vSeconds > kBounds[b]) ++b;
  k.buckets[b].fetch_add(1, std::memory_order_relaxed);
  // A code outside 0 to kMaxCode is counted under 0, which keeps the index inside the array.
  if (vStatus == "fail")
    mCodes[vCode >= 0 && vCode <= kMaxCode ? vCode : 0].fetch_add(1, std::memory_order_relaxed);
  else if (vStatus == "time_sync")
    mTimeSyncs.fetch_add(1, std::memory_order_relaxed);
  if (vHttpStatus >= 400) mHttpErrors.fetch_add(1, std::memory_order_relaxed);
}

std::string ServiceMetrics::text() const {
  std::string out;
  char line[1024];
  out +=
      "# HELP ovan_requests_total Requests answered, by command.\n"
      "# TYPE ovan_requests_total counter\n";
  // The names are string views, which promise no closing zero, so they are printed with their
  // length.
  for (std::size_t i = 0; i < mKinds.size(); ++i) {
    std::snprintf(line, sizeof line, "ovan_requests_total{command=\"%.*s\"} %llu\n",
                  static_cast<int>(kKinds[i].size()), kKinds[i].data(),
                  static_cast<unsigned long long>(mKinds[i].count.load()));
    out += line;
  }
  out +=
      "# HELP ovan_request_duration_seconds Time from a request's arrival to its answer.\n"
      "# TYPE ovan_request_duration_seconds histogram\n";
  for (std::size_t i = 0; i < mKinds.size(); ++i) {
    const Kind& k = mKinds[i];
    auto name = static_cast<int>(kKinds[i].size());
    // Each bucket holds only its own durations, and the running total makes them cumulative, as
    // Prometheus expects.
    std::uint64_t total = 0;
    for (std::size_t b = 0; b <= kBounds.size(); ++b) {
      total += k.buckets[b].load();
      if (b < kBounds.size())
        std::snprintf(line, sizeof line,
                      "ovan_request_duration_seconds_bucket{command=\"%.*s\",le=\"%g\"} %llu\n",
                      name, kKinds[i].data(), kBounds[b], static_cast<unsigned long long>(total));
      else
        std::snprintf(line, sizeof line,
                      "ovan_request_duration_seconds_bucket{command=\"%.*s\",le=\"+Inf\"} %llu\n",
                      name, kKinds[i].data(), static_cast<unsigned long long>(total));
      out += line;
    }
    // The count is the same total as the +Inf bucket, so the two agree even while requests are
    // being recorded. The sum turns whole microseconds back into seconds.
    std::snprintf(line, sizeof line,
                  "ovan_request_duration_seconds_sum{command=\"%.*s\"} %.6f\n"
                  "ovan_request_duration_seconds_count{command=\"%.*s\"} %llu\n",
                  name, kKinds[i].data(), static_cast<double>(k.micros.load()) / 1e6, name,
                  kKinds[i].data(), static_cast<unsigned long long>(total));
    out += line;
  }
  out +=
      "# HELP ovan_errors_total Answers with status fail, by error code.\n"
      "# TYPE ovan_errors_total counter\n";
  for (int c = 0; c <= kMaxCode; ++c) {
    auto n = mCodes[c].load();
    // Codes not counted so far get no line, so a series first appears with its first failure.
    if (n == 0) continue;
    std::snprintf(line, sizeof line, "ovan_errors_total{code=\"%d\"} %llu\n", c,
                  static_cast<unsigned long long>(n));
    out += line;
  }
  std::snprintf(line, sizeof line,
                "# HELP ovan_time_sync_total Answers that asked the client to move its clock.\n"
                "# TYPE ovan_time_sync_total counter\n"
                "ovan_time_sync_total %llu\n"
                "# HELP ovan_http_errors_total Answers with an HTTP status of 400 or more.\n"
                "# TYPE ovan_http_errors_total counter\n"
                "ovan_http_errors_total %llu\n",
                static_cast<unsigned long long>(mTimeSyncs.load()),
                static_cast<unsigned long long>(mHttpErrors.load()));
  out += line;
  return out;
}
