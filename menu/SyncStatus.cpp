// A result waits while the service's last answer holds no entry of its activity with the same
// stamp and stars: a repeat played since is new to the service, as one never sent is.
#include "SyncStatus.h"

#include "ClockWords.h"
#include "cConnect.h"
#include "cSys.h"

namespace {

// Compares the results stored on the device with the list stored from the service, and words the
// outcome for a parent. Both are read from the store at each call, so the count follows whatever
// was last written there. fWords takes its first line from fWaiting and its optional second from
// fLastSent.
std::string childKey(const std::string& vName, std::int32_t vParent, std::int32_t vChild) {
  return cConnect::xTest + vName + std::to_string(vParent) + "_" + std::to_string(vChild);
}

// All three must agree, so a repeat with equal stars but a later stamp is another entry. A missing
// "star" reads as -1 and doesn't pass for 0 stars.
bool sameEntry(const Json& vA, const Json& vB) {
  return vA["guid"].asString() == vB["guid"].asString() &&
         vA["timestamp"].asString() == vB["timestamp"].asString() &&
         vA["star"].asNumber(-1) == vB["star"].asNumber(-1);
}

}  // namespace

std::string SyncStatus::fSentKey(std::int32_t vParent, std::int32_t vChild) {
  return childKey("xSent_", vParent, vChild);
}

std::string SyncStatus::fLastSentKey(std::int32_t vParent, std::int32_t vChild) {
  return childKey("xLastSent_", vParent, vChild);
}

int SyncStatus::fWaiting(std::int32_t vParent, std::int32_t vChild) {
  const Json device = cSys::fGetData(childKey("xResult_", vParent, vChild));
  const Json sent = cSys::fGetData(fSentKey(vParent, vChild));
  if (!device.isArray()) return 0;
  int waiting = 0;
  for (const auto& entry : device.asArray()) {
    bool held = false;
    // With no stored answer held stays false, so each entry on the device counts as waiting: three
    // results give 3.
    if (sent.isArray())
      for (const auto& s : sent.asArray())
        if ((held = sameEntry(entry, s))) break;
    if (!held) ++waiting;
  }
  return waiting;
}

int SyncStatus::fWaiting(std::int32_t vParent, const Json& vChildList) {
  int sum = 0;
  if (vChildList.isArray())
    for (const auto& c : vChildList.asArray())
      sum += fWaiting(vParent, static_cast<std::int32_t>(c["id"].asNumber(0)));
  return sum;
}

std::int64_t SyncStatus::fLastSent(std::int32_t vParent, std::int32_t vChild) {
  return static_cast<std::int64_t>(cSys::fGetData(fLastSentKey(vParent, vChild)).asNumber(0));
}

std::string SyncStatus::fWords(std::int32_t vParent, std::int32_t vChild, std::int64_t vNow) {
  const int waiting = fWaiting(vParent, vChild);
  std::string out;
  if (waiting == 0)
    out = "All results are saved on the service";
  else if (waiting == 1)
    out = "1 result waits to be sent; it is kept on this device";
  else
    out = std::to_string(waiting) + " results wait to be sent; they are kept on this device";
  // 0 stands for no stored time; the line is then left out, as fWhen would word it as a date
  // around 1970.
  if (const std::int64_t sent = fLastSent(vParent, vChild); sent > 0)
    out += "\nLast sent: " + ClockWords::fWhen(sent, vNow);
  return out;
}
