// A child's result list as the device keeps it: at most one entry per activity ("guid"), and the
// merge of the device's list with the service's, by the service's own rule.
#pragma once

#include "Json.h"

class ResultList {
 public:
  // A list of objects, each with a text "guid".
  static bool fIsList(const Json& vList);

  // Per activity the entry with the newer "timestamp" wins (UTC "YYYY-MM-DD HH:MM:SS", ordered
  // as text); on a tie the device's stays. An entry only one side holds is kept, so that an
  // answer never takes from the device what the service has not yet received. The device's
  // entries keep their order, the service's new ones follow in theirs, each activity once.
  static Json fMerge(const Json& vDevice, const Json& vService);
};
