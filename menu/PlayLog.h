// Time played per child: one entry in the store for each activity run, from its launch to its
// end, measured on the loop's clock and dated by the device's wall clock.
#pragma once

#include <cstdint>
#include <string>

#include "Json.h"

class PlayLog {
 public:
  // Runs older than this are dropped as a new one is written: the page tells this week alone.
  static constexpr std::int64_t KeepSeconds = 14 * 24 * 3600;

  // The store key of a child's runs, behind the client's test prefix.
  static std::string fKey(std::int32_t vParent, std::int32_t vChild);

  // A run of the activity vGuid begins for the child.
  void fStart(std::int32_t vParent, std::int32_t vChild, const std::string& vGuid);
  // The open run lasts until now (a result came; the child may still play on).
  void fTouch();
  // The open run ends now; nothing happens without one.
  void fEnd();

  // The milliseconds the child played since the start of vNow's week.
  static double fWeekMs(std::int32_t vParent, std::int32_t vChild, std::int64_t vNow);
  // When the child's latest run ended, in seconds since 1970; 0 without one.
  static std::int64_t fLastPlayed(std::int32_t vParent, std::int32_t vChild);

 private:
  std::string xKey;
  // The loop clock's reading at the open run's launch; below 0 while none is open.
  double xMark = -1;
};
