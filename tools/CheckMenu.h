// Stands in for the menu while ovan-tool check drives an activity: keeps the activity that
// reported ready, takes its result record as the menu stores it and answers as the menu does
// once the result is stored, and records the end of the module.
#pragma once

#include <optional>
#include <string>

#include "ActivityExchange.h"
#include "Json.h"
#include "cObject.h"

class CheckMenu : public cObject {
 public:
  static inline const std::string& Signal_End_Module = ActivityExchange::Signal_End_Module;

  // vId is the activity identifier the result record must carry.
  explicit CheckMenu(std::string vId) : mId(std::move(vId)) {}

  // The state of the running activity's controller, "?" when it tells none.
  static std::string activityState();

  bool fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override;

  // The result record of "Update_Result", once one came.
  const std::optional<Json>& result() const { return mResult; }
  bool ended() const { return mEnded; }
  // The data of "End_Module": the record the activity handed back, or null.
  const Value& endData() const { return mEndData; }
  // What the activity did that the menu could not take, such as a result before it was ready
  // or a record the menu could not store, and the state it came in; empty while all is well.
  const std::string& fault() const { return mFault; }
  const std::string& faultState() const { return mFaultState; }

 private:
  void fFault(const std::string& vMessage);
  // What is wrong with a result record as the menu would store it; empty when nothing is.
  std::string fRecordFault(const Json& vRecord) const;

  std::string mId;
  cObject* mActivity = nullptr;
  std::optional<Json> mResult;
  bool mEnded = false;
  Value mEndData;
  std::string mFault;
  std::string mFaultState;
};
