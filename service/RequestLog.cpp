// Each line goes out with one write, so that lines of requests answered at once never mix.
#include "RequestLog.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>

RequestLog::Format RequestLog::formatOf(std::string_view vName) {
  if (vName == "text") return Format::Text;
  if (vName == "json") return Format::Json;
  if (vName == "none") return Format::None;
  throw std::invalid_argument("setting log-format: expected text, json or none");
}

void RequestLog::write(std::string_view vId, std::string_view vCommand, int vHttpStatus,
                       std::string_view vStatus, int vCode, double vSeconds) const {
  if (mFormat == Format::None) return;
  auto now = std::chrono::system_clock::now();
  auto seconds = std::chrono::system_clock::to_time_t(now);
  auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
  char line[512];
  int n = 0;
  auto id = static_cast<int>(vId.size());
  auto command = static_cast<int>(vCommand.size());
  auto status = static_cast<int>(vStatus.size());
  if (mFormat == Format::Json)
    n = std::snprintf(line, sizeof line,
                      "{\"time\":\"%s.%03dZ\",\"request_id\":\"%.*s\",\"command\":\"%.*s\","
                      "\"http_status\":%d,\"status\":\"%.*s\",\"error_code\":%d,"
                      "\"duration_ms\":%.3f}\n",
                      stamp, static_cast<int>(millis.count()), id, vId.data(), command,
                      vCommand.data(), vHttpStatus, status, vStatus.data(), vCode, vSeconds * 1e3);
  else
    n = std::snprintf(line, sizeof line,
                      "%s.%03dZ request_id=%.*s command=%.*s http_status=%d status=%.*s "
                      "error_code=%d duration_ms=%.3f\n",
                      stamp, static_cast<int>(millis.count()), id, vId.data(), command,
                      vCommand.data(), vHttpStatus, status, vStatus.data(), vCode, vSeconds * 1e3);
  if (n <= 0) return;
  auto length = static_cast<std::size_t>(std::min<int>(n, sizeof line - 1));
  // A log that cannot be written loses its line; the request has been answered.
  [[maybe_unused]] auto written = ::write(STDERR_FILENO, line, length);
}
