// The parents' page's times in the device's time zone, from the device's wall clock.
#include "ClockWords.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

// Turns seconds since 1970 into words and boundaries in the device's time zone, through
// localtime_r and mktime, while fFromStamp reads its text as UTC with timegm. Nothing is kept
// between calls: the caller passes the present in as vNow.
std::tm localOf(std::int64_t vTime) {
  std::time_t t = static_cast<std::time_t>(vTime);
  std::tm out{};
  localtime_r(&t, &out);
  return out;
}

// The local midnight that begins vTime's day.
std::int64_t dayStart(std::int64_t vTime) {
  std::tm d = localOf(vTime);
  d.tm_hour = 0;
  d.tm_min = 0;
  d.tm_sec = 0;
  // With -1 mktime works out whether summer time holds at that midnight; the flag taken from vTime
  // could be wrong on a changeover day and shift the result by an hour.
  d.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&d));
}

}  // namespace

std::int64_t ClockWords::fNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string ClockWords::fWhen(std::int64_t vTime, std::int64_t vNow) {
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::tm t = localOf(vTime), now = localOf(vNow);
  char clock[8];
  std::snprintf(clock, sizeof clock, "%02d:%02d", t.tm_hour, t.tm_min);
  const std::int64_t day = dayStart(vTime), today = dayStart(vNow);
  if (day == today) return std::string("today ") + clock;
  // The day before today's midnight, whatever length a change of summer time gives it.
  if (day == dayStart(today - 1)) return std::string("yesterday ") + clock;
  std::string date = std::to_string(t.tm_mday) + " " + months[t.tm_mon];
  if (t.tm_year != now.tm_year) date += " " + std::to_string(t.tm_year + 1900);
  return date + " " + clock;
}

std::int64_t ClockWords::fWeekStart(std::int64_t vNow) {
  std::tm d = localOf(vNow);
  // tm_wday is 0 on Sunday, so Sunday steps back (0 + 6) % 7 = 6 days and Monday none. A day of
  // zero or less is fine: mktime carries it into the month before.
  d.tm_mday -= (d.tm_wday + 6) % 7;
  d.tm_hour = 0;
  d.tm_min = 0;
  d.tm_sec = 0;
  d.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&d));
}

std::string ClockWords::fDuration(double vMs) {
  // The cast drops the begun minute: 3930000 ms is 65.5, so 65, told as "1 h 05 min".
  const auto minutes = static_cast<std::int64_t>(vMs / 60000);
  if (minutes < 1) return "under a minute";
  if (minutes < 60) return std::to_string(minutes) + " min";
  char out[32];
  std::snprintf(out, sizeof out, "%lld h %02lld min", static_cast<long long>(minutes / 60),
                static_cast<long long>(minutes % 60));
  return out;
}

std::int64_t ClockWords::fFromStamp(const std::string& vStamp) {
  std::tm t{};
  int used = 0;
  // %n stores the characters read without adding to the count of six, so text after the seconds is
  // refused.
  if (std::sscanf(vStamp.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &t.tm_year, &t.tm_mon, &t.tm_mday,
                  &t.tm_hour, &t.tm_min, &t.tm_sec, &used) != 6 ||
      static_cast<std::size_t>(used) != vStamp.size())
    return 0;
  t.tm_year -= 1900;
  t.tm_mon -= 1;
  return static_cast<std::int64_t>(timegm(&t));
}
