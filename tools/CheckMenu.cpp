// The menu's side of the exchange with an activity, without the web service: "Play_Result"
// follows "Update_Result" after the signal in hand, as it does once the menu's calls end.
#include "CheckMenu.h"

#include <algorithm>
#include <regex>

#include "Error.h"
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
  ResultRecord r;
  try {
    r = ResultRecord::fRead(vRecord);
  } catch (const Error& e) {
    return e.what();
  }
  if (r.vID != mId) return "the result record's vID is \"" + r.vID + "\", not \"" + mId + "\"";
  if (r.vHasScore == 0 && r.vStars != 0)
    return "the result record's vStars " + std::to_string(r.vStars) + " is no number of stars";
  if (!std::regex_match(r.vTimeStamp, kTimeStamp))
    return "the result record's vTimeStamp \"" + r.vTimeStamp + "\" is not YYYY-MM-DD hh:mm:ss";
  return "";
}

bool CheckMenu::fOnSignal(cObject*, const std::string& vSignal, const Value& vData) {
  if (vSignal == ActivityExchange::Signal_Module_Ready) {
    mActivity = vData.asObject();
  } else if (vSignal == ActivityExchange::Signal_Update_Result) {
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
    cSys::fDispatch(mActivity, ActivityExchange::Signal_Play_Result, {}, true);
  } else if (vSignal == Signal_End_Module) {
    // The runtime ended the activity on a fault of its artwork and says which.
    if (vData.isText()) fFault(vData.asText());
    mEnded = true;
    mEndData = vData;
    mActivity = nullptr;
  }
  return false;
}
