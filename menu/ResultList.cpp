// The merge of the device's result list with the service's, one entry per activity.
#include "ResultList.h"

#include <unordered_map>

// Checks result lists and merges two of them into one. The merge offers the device's entries first
// and the service's after, so the strict comparison of stamps leaves a tie with the device.
bool ResultList::fIsList(const Json& vList) {
  if (!vList.isArray()) return false;
  for (const auto& e : vList.asArray())
    if (!e["guid"].isString()) return false;
  return true;
}

Json ResultList::fMerge(const Json& vDevice, const Json& vService) {
  Json::Array out;
  std::unordered_map<std::string, std::size_t> place;
  auto offer = [&](const Json& vEntry) {
    const std::string& guid = vEntry["guid"].asString();
    // For a known guid try_emplace leaves the index as it is, so a newer entry takes the older
    // one's place.
    auto [it, added] = place.try_emplace(guid, out.size());
    if (added)
      out.push_back(vEntry);
    else if (const Json& kept = out[it->second];
             vEntry["timestamp"].asString() > kept["timestamp"].asString())
      out[it->second] = vEntry;
  };
  for (const auto& e : vDevice.asArray())
    if (e["guid"].isString()) offer(e);
  for (const auto& e : vService.asArray())
    if (e["guid"].isString()) offer(e);
  return out;
}
