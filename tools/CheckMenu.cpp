// The menu's side of the exchange with an activity, without the web service: "Play_Result"
// follows "Update_Result" after the signal in hand, as it does once the menu's calls end.
#include "CheckMenu.h"

#include <algorithm>
#include <regex>

#include "Runtime.h"
#include "Stateful.h"
#include "cSys.h"

std::string CheckMenu::activityState() {
  cObject* top = Runtime::get().started() ? Runtime::get().topModule() : nullptr;
  if (auto* s = dynamic_cast<const Stateful*>(top)) return s->fStateName();
  return "?";
}

void CheckMenu::fFault(const std::string& vMessage) {
  if (!mFault.empty()) return;
  mFault = vMessage;
  mFaultState = activityState();
}

std::string CheckMenu::fRecordFault(const Json& vRecord) const {
  static const std::regex kTimeStamp(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)");
  const Json& stars = vRecord["vStars"];
  const Json& hasScore = vRecord["vHasScore"];
  if (vRecord["vID"].asString() != mId)
    return "the result record's vID is \"" + vRecord["vID"].asString() + "\", not \"" + mId + "\"";
  if (!hasScore.isNumber() || (hasScore.asNumber() != 0 && hasScore.asNumber() != 1))
    return "the result record's vHasScore is not 0 or 1";
  const double n = stars.asNumber(-1);
  if (!stars.isNumber() || n != static_cast<int>(n) || n < 0 || n > 3 ||
      (hasScore.asNumber() == 0 && n != 0))
    return "the result record's vStars " + stars.dump() + " is no number of stars";
  if (!std::regex_match(vRecord["vTimeStamp"].asString(), kTimeStamp))
    return "the result record's vTimeStamp \"" + vRecord["vTimeStamp"].asString() +
           "\" is not YYYY-MM-DD hh:mm:ss";
  return "";
}

bool CheckMenu::fOnSignal(cObject*, const std::string& vSignal, const Value& vData) {
  if (vSignal == "Module_Ready") {
    mActivity = vData.asObject();
  } else if (vSignal == "Update_Result") {
    if (!vData.isJson() || !vData.asJson().isObject()) {
      fFault("\"Update_Result\" carries no result record");
      return false;
    }
    if (auto fault = fRecordFault(vData.asJson()); !fault.empty()) {
      fFault(fault);
      return false;
    }
    mResult = vData.asJson();
    // The menu answers the activity it kept from "Module_Ready"; one that never said it was
    // ready would wait for its answer for ever.
    const auto running = Runtime::get().controllers();
    if (!mActivity || std::find(running.begin(), running.end(), mActivity) == running.end()) {
      fFault("\"Update_Result\" came before \"Module_Ready\"");
      return false;
    }
    cSys::fDispatch(mActivity, "Play_Result", {}, true);
  } else if (vSignal == Signal_End_Module) {
    mEnded = true;
    mEndData = vData;
    mActivity = nullptr;
  }
  return false;
}
