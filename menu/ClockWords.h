// The device's wall clock and how the parents' page tells its times: "today 14:05", the start
// of the week, "1 h 05 min".
#pragma once

#include <cstdint>
#include <string>

class ClockWords {
 public:
  // Seconds since 1970-01-01 00:00 UTC on the device's clock.
  static std::int64_t fNow();
  // vTime in the device's time zone, by its day as seen at vNow: "today 14:05",
  // "yesterday 09:30", "22 Dec 18:00", or with the year when it is another: "3 Mar 2025 18:00".
  static std::string fWhen(std::int64_t vTime, std::int64_t vNow);
  // Monday 00:00 of vNow's week in the device's time zone.
  static std::int64_t fWeekStart(std::int64_t vNow);
  // A time played: "under a minute", "25 min", "1 h 05 min".
  static std::string fDuration(double vMs);
  // A result's UTC stamp "YYYY-MM-DD HH:MM:SS" as seconds since 1970; 0 when it is none.
  static std::int64_t fFromStamp(const std::string& vStamp);
};
