// What the device still holds for the service, read from the store: a child's results that the
// service's last answer did not hold, and when the service last took the child's list.
#pragma once

#include <cstdint>
#include <string>

#include "Json.h"

class SyncStatus {
 public:
  // The store keys the client writes at each list the service takes: that list, and the time.
  static std::string fSentKey(std::int32_t vParent, std::int32_t vChild);
  static std::string fLastSentKey(std::int32_t vParent, std::int32_t vChild);

  // The child's results on the device that the service does not hold as they are.
  static int fWaiting(std::int32_t vParent, std::int32_t vChild);
  // The same over every child of vChildList (records with "id").
  static int fWaiting(std::int32_t vParent, const Json& vChildList);
  // When the service last took the child's list, in seconds since 1970; 0 when never.
  static std::int64_t fLastSent(std::int32_t vParent, std::int32_t vChild);
  // The status in words for a parent, on one or two lines.
  static std::string fWords(std::int32_t vParent, std::int32_t vChild, std::int64_t vNow);
};
