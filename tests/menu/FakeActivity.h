// An activity module's controller for the menu's tests: tells the menu it is ready, reaches its
// result when the test says so, and leaves with its record, as every activity does.
#pragma once

#include <string>
#include <vector>

#include "Json.h"
#include "cModule.h"

class FakeActivity : public cModule {
 public:
  static inline const std::string ClassName = "FakeActivity";
  // What the running activities heard from the menu ("Play_Result", "Error_Terminate"), in order.
  static inline std::vector<std::string> heard;

  explicit FakeActivity(const ElementPtr& vElement) : cModule(vElement) {}
  static cObject* fCreate(const ElementPtr& vElement) { return cModule::fCreate(vElement); }

  // Sends the result record of this run to the menu: its folder is its activity identifier.
  void fFinish(int vStars, bool vHasScore = true);
  // Ends the module with the last record (none before a result); vNext asks for the next one.
  void fLeave(bool vNext = false);

  bool fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override;

 private:
  cObject* mMenu = nullptr;
  Json mRecord;
};
