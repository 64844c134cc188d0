// The test activity: "Module_Ready" at its start, "Update_Result" on request, and its record at
// the end; "Error_Terminate" ends it at once without one.
#include "FakeActivity.h"

#include "ActivityExchange.h"
#include "cSys.h"

// Keeps the record in mRecord before sending it, so that fLeave can hand over the same one. The
// star count also becomes the last digit of the time, 3 stars giving 03 seconds, so it has to be a
// single digit.
void FakeActivity::fFinish(int vStars, bool vHasScore) {
  mRecord = ResultRecord{pFolder(),
                         vHasScore ? 1 : 0,
                         0,
                         vHasScore ? vStars : 0,
                         "2024-05-01 10:00:0" + std::to_string(vStars),
                         false}
                .fToJson();
  cSys::fDispatch(mMenu, ActivityExchange::Signal_Update_Result, Value(mRecord));
}

void FakeActivity::fLeave(bool vNext) {
  // Before any fFinish there is no object to write to: vNext is dropped and the module ends with
  // an empty Value.
  if (mRecord.isObject()) mRecord["vNext"] = vNext;
  cSys::fEndModule(mRecord.isObject() ? Value(mRecord) : Value());
}

bool FakeActivity::fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  if (vSignal == Signal_Start) {
    // fFinish sends to the menu taken here, so the start signal has to come first.
    mMenu = vData.asObject();
    if (mMenu)
      cSys::fDispatch(mMenu, ActivityExchange::Signal_Module_Ready,
                      Value(static_cast<cObject*>(this)));
    return false;
  }
  if (vSignal == ActivityExchange::Signal_Play_Result ||
      vSignal == ActivityExchange::Signal_Error_Terminate) {
    heard.push_back(vSignal);
    if (vSignal == ActivityExchange::Signal_Error_Terminate) cSys::fEndModule();
    return false;
  }
  return cModule::fOnSignal(vTarget, vSignal, vData);
}
