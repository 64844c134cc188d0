// The children's activity runs in the store: {"guid", "start" (seconds since 1970), "ms"}.
#include "PlayLog.h"

#include <algorithm>

#include "ClockWords.h"
#include "cConnect.h"
#include "cSys.h"

// Keeps each child's runs as a list in the store, with the open run as its last entry. fStart
// appends that entry at 0 ms, fTouch and fEnd rewrite its length, and the static readers work from
// the stored list alone. xKey and xMark tie the object to its open run.
std::string PlayLog::fKey(std::int32_t vParent, std::int32_t vChild) {
  return cConnect::xTest + "xPlayTime_" + std::to_string(vParent) + "_" + std::to_string(vChild);
}

void PlayLog::fStart(std::int32_t vParent, std::int32_t vChild, const std::string& vGuid) {
  // An earlier run is closed first, as xKey and xMark are about to be overwritten; this holds even
  // when an id is 0 and no new run opens.
  fEnd();
  if (vParent == 0 || vChild == 0) return;
  xKey = fKey(vParent, vChild);
  xMark = cSys::pTimer();
  const std::int64_t now = ClockWords::fNow();
  Json runs = cSys::fGetData(xKey);
  Json::Array kept;
  if (runs.isArray())
    for (const auto& r : runs.asArray())
      if (r["start"].asNumber(0) >= static_cast<double>(now - KeepSeconds)) kept.push_back(r);
  kept.push_back(Json::Object{{"guid", vGuid}, {"start", now}, {"ms", 0}});
  cSys::fSetData(xKey, Json(std::move(kept)));
}

void PlayLog::fTouch() {
  if (xMark < 0) return;
  Json runs = cSys::fGetData(xKey);
  // The list went away under the run (another parent signed in and out): nothing to extend.
  if (!runs.isArray() || runs.size() == 0) return;
  // Measured from the launch and not added up, so repeated touches never count time twice.
  runs.array().back()["ms"] = Json(std::max(0.0, cSys::pTimer() - xMark));
  cSys::fSetData(xKey, runs);
}

void PlayLog::fEnd() {
  fTouch();
  xMark = -1;
  xKey.clear();
}

double PlayLog::fWeekMs(std::int32_t vParent, std::int32_t vChild, std::int64_t vNow) {
  // A run counts by its start: one from Sunday 23:50 to Monday 00:10 adds nothing to the new week.
  const double from = static_cast<double>(ClockWords::fWeekStart(vNow));
  Json runs = cSys::fGetData(fKey(vParent, vChild));
  double sum = 0;
  if (runs.isArray())
    for (const auto& r : runs.asArray())
      if (r["start"].asNumber(0) >= from) sum += std::max(0.0, r["ms"].asNumber(0));
  return sum;
}

std::int64_t PlayLog::fLastPlayed(std::int32_t vParent, std::int32_t vChild) {
  Json runs = cSys::fGetData(fKey(vParent, vChild));
  double last = 0;
  if (runs.isArray())
    for (const auto& r : runs.asArray())
      last = std::max(last, r["start"].asNumber(0) + r["ms"].asNumber(0) / 1000);
  return static_cast<std::int64_t>(last);
}
