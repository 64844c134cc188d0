// libFuzzer target: web-service answers as the player reads them: the JSON text to a value, the
// value written back, and an answer's result list merged into the list a device holds.
#include <cstdint>
#include <set>
#include <string>

#include "Error.h"
#include "Json.h"
#include "ResultList.h"

namespace {

void check(bool vHolds) {
  if (!vHolds) __builtin_trap();
}

std::set<std::string> guids(const Json& vList) {
  std::set<std::string> out;
  for (const auto& e : vList.asArray()) out.insert(e["guid"].asString());
  return out;
}

const Json& deviceList() {
  static const Json list = Json::parse(
      R"([{"guid":"LVL01_U01A01","has_score":1,"percent":80,"timestamp":"2024-05-01 10:00:00",)"
      R"("star":2},{"guid":"LVL01_U01A02","has_score":0,"percent":0,)"
      R"("timestamp":"2024-05-02 09:00:00","star":0}])");
  return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* vData, std::size_t vSize) {
  Json answer;
  try {
    answer = Json::parse(std::string(reinterpret_cast<const char*>(vData), vSize));
  } catch (const Error&) {
    return 0;
  }
  // What the store writes reads back as the same value.
  check(Json::parse(answer.dump()) == answer);

  const Json& result = answer.isObject() ? answer["result"] : answer;
  if (!ResultList::fIsList(result)) return 0;
  Json merged = ResultList::fMerge(deviceList(), result);
  std::set<std::string> kept = guids(merged);
  check(kept.size() == merged.size());
  for (const auto& list : {deviceList(), result})
    for (const auto& g : guids(list)) check(kept.count(g) == 1);
  check(ResultList::fMerge(merged, result) == merged);
  return 0;
}
