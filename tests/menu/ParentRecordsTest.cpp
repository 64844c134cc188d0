// What the parents' page reads: times told in the device's time zone, and which of a child's
// results still wait for the service, from the store.
#include <gtest/gtest.h>

#include <ctime>

#include "ClockWords.h"
#include "PlayLog.h"
#include "SyncStatus.h"
#include "TestDriver.h"
#include "cSys.h"

namespace parent_records {

// A local time of the device, whatever its time zone.
std::int64_t local(int vYear, int vMonth, int vDay, int vHour, int vMinute) {
  std::tm t{};
  t.tm_year = vYear - 1900;
  t.tm_mon = vMonth - 1;
  t.tm_mday = vDay;
  t.tm_hour = vHour;
  t.tm_min = vMinute;
  t.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&t));
}

TEST(ClockWords, TellsTimesByTheDayTheyFallOn) {
  const std::int64_t now = local(2026, 12, 25, 14, 5);
  struct Case {
    std::int64_t time;
    const char* words;
  } cases[] = {{local(2026, 12, 25, 0, 0), "today 00:00"},
               {local(2026, 12, 25, 14, 5), "today 14:05"},
               {local(2026, 12, 24, 23, 59), "yesterday 23:59"},
               {local(2026, 12, 24, 0, 0), "yesterday 00:00"},
               {local(2026, 12, 23, 23, 59), "23 Dec 23:59"},
               {local(2025, 3, 3, 18, 0), "3 Mar 2025 18:00"}};
  for (const auto& c : cases) EXPECT_EQ(ClockWords::fWhen(c.time, now), c.words);
  // Friday the 25th: the week began on Monday the 21st; a Monday begins its own.
  EXPECT_EQ(ClockWords::fWeekStart(now), local(2026, 12, 21, 0, 0));
  EXPECT_EQ(ClockWords::fWeekStart(local(2026, 12, 21, 0, 0)), local(2026, 12, 21, 0, 0));
  EXPECT_EQ(ClockWords::fWeekStart(local(2026, 12, 20, 23, 59)), local(2026, 12, 14, 0, 0));
  const std::pair<double, const char*> durations[] = {
      {0, "under a minute"},          {59999, "under a minute"},  {60000, "1 min"},
      {59 * 60000 + 59999, "59 min"}, {65 * 60000, "1 h 05 min"}, {600 * 60000, "10 h 00 min"}};
  for (const auto& [ms, words] : durations) EXPECT_EQ(ClockWords::fDuration(ms), words) << ms;
  EXPECT_EQ(ClockWords::fFromStamp("1970-01-02 00:00:01"), 86401);
  for (const char* bad : {"", "today", "2026-12-25", "2026-12-25 14:05:00Z"})
    EXPECT_EQ(ClockWords::fFromStamp(bad), 0) << bad;
}

TEST(SyncStatus, CountsTheResultsTheServiceDoesNotHoldAsTheDeviceDoes) {
  TestDriver d;
  auto entry = [](const char* vGuid, const char* vStamp, int vStar) {
    return Json::Object{{"guid", vGuid}, {"timestamp", vStamp}, {"star", vStar}};
  };
  const Json a = entry("A", "2026-12-25 10:00:00", 3), b = entry("B", "2026-12-25 10:05:00", 2);
  const Json sent = Json::Array{a, b};
  struct Case {
    const char* what;
    Json device;
    int waiting;
  } cases[] = {
      {"what the service answered", sent, 0},
      {"a new activity", Json::Array{a, b, entry("C", "2026-12-25 11:00:00", 1)}, 1},
      {"a repeat since", Json::Array{entry("A", "2026-12-25 12:00:00", 1), b}, 1},
      {"the same stamp, other stars", Json::Array{entry("A", "2026-12-25 10:00:00", 1)}, 1},
      {"fewer than the service", Json::Array{b}, 0}};
  cSys::fSetData(SyncStatus::fSentKey(5, 9), sent);
  for (const auto& c : cases) {
    cSys::fSetData("xResult_5_9", c.device);
    EXPECT_EQ(SyncStatus::fWaiting(5, 9), c.waiting) << c.what;
  }
  cSys::fSetData("xResult_5_9", Json::Array{entry("A", "2026-12-25 12:00:00", 1), b});
  // A child never answered for: every result on the device waits, and nothing was sent.
  cSys::fSetData("xResult_5_10", Json::Array{entry("A", "2026-12-25 10:00:00", 3)});
  EXPECT_EQ(SyncStatus::fWaiting(5, 10), 1);
  EXPECT_EQ(SyncStatus::fWords(5, 10, local(2026, 12, 25, 14, 5)),
            "1 result waits to be sent; it is kept on this device");
  EXPECT_EQ(SyncStatus::fWaiting(5, Json::Array{Json::Object{{"id", 9}}, Json::Object{{"id", 10}}}),
            2);
  cSys::fSetData(SyncStatus::fLastSentKey(5, 9), Json(local(2026, 12, 25, 14, 0)));
  EXPECT_EQ(SyncStatus::fWords(5, 9, local(2026, 12, 25, 14, 5)),
            "1 result waits to be sent; it is kept on this device\nLast sent: today 14:00");
}

TEST(PlayLog, CountsTheRunsOfThisWeekOnTheLoopsClock) {
  TestDriver d;
  const std::int64_t now = ClockWords::fNow(), week = ClockWords::fWeekStart(now);
  // A run of last week, and one so old that the next run's write drops it.
  cSys::fSetData(
      PlayLog::fKey(5, 9),
      Json::Array{
          Json::Object{{"guid", "A"}, {"start", week - 60}, {"ms", 50000}},
          Json::Object{{"guid", "A"}, {"start", now - PlayLog::KeepSeconds - 60}, {"ms", 70000}}});
  EXPECT_EQ(PlayLog::fWeekMs(5, 9, now), 0);
  PlayLog log;
  log.fStart(5, 9, "B");
  d.advance(90000);
  log.fTouch();
  d.advance(30000);
  log.fEnd();
  // After its end the run no longer grows.
  d.advance(45000);
  log.fTouch();
  log.fEnd();
  EXPECT_EQ(PlayLog::fWeekMs(5, 9, now), 120000);
  EXPECT_EQ(cSys::fGetData(PlayLog::fKey(5, 9)).size(), 2u);
  EXPECT_GE(PlayLog::fLastPlayed(5, 9), now + 120);
  EXPECT_EQ(PlayLog::fWeekMs(5, 10, now), 0) << "another child";
  // Without a signed-in parent and a picked child nothing is written.
  log.fStart(0, 9, "C");
  d.advance(1000);
  log.fEnd();
  EXPECT_EQ(cSys::fGetData(PlayLog::fKey(0, 9)), Json());
}

}  // namespace parent_records
