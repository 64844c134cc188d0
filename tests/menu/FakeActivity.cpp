// The test activity: "Module_Ready" at its start, "Update_Result" on request, and its record at
// the end; "Error_Terminate" ends it at once without one.
#include "FakeActivity.h"

#include "cSys.h"

void FakeActivity::fFinish(int vStars, bool vHasScore) {
  mRecord = Json::Object{{"vID", pFolder()},
                         {"vHasScore", vHasScore ? 1 : 0},
                         {"vPercent", 0},
                         {"vStars", vHasScore ? vStars : 0},
                         {"vTimeStamp", "2024-05-01 10:00:0" + std::to_string(vStars)},
                         {"vNext", false}};
  cSys::fDispatch(mMenu, "Update_Result", Value(mRecord));
}

void FakeActivity::fLeave(bool vNext) {
  if (mRecord.isObject()) mRecord["vNext"] = vNext;
  cSys::fEndModule(mRecord.isObject() ? Value(mRecord) : Value());
}

bool FakeActivity::fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  if (vSignal == Signal_Start) {
    mMenu = vData.asObject();
    if (mMenu) cSys::fDispatch(mMenu, "Module_Ready", Value(static_cast<cObject*>(this)));
    return false;
  }
  if (vSignal == "Play_Result" || vSignal == "Error_Terminate") {
    heard.push_back(vSignal);
    if (vSignal == "Error_Terminate") cSys::fEndModule();
    return false;
  }
  return cModule::fOnSignal(vTarget, vSignal, vData);
}
