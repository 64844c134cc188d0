// What the menu and an activity say to each other: the signal names both sides use, and the
// result record an activity hands over, with the one reader that checks a record it receives.
#pragma once

#include <string>

#include "Json.h"
#include "Value.h"

struct ActivityExchange {
  // The activity to the menu: ready (data: the activity object), and its result (data: the
  // record as JSON).
  static inline const std::string Signal_Module_Ready = "Module_Ready";
  static inline const std::string Signal_Update_Result = "Update_Result";
  // The menu to the activity: the result is stored, play its message; the service failed, stop.
  static inline const std::string Signal_Play_Result = "Play_Result";
  static inline const std::string Signal_Error_Terminate = "Error_Terminate";
  // The answer the menu asks for when it starts an activity: the activity has ended (data: its
  // record, or none).
  static inline const std::string Signal_End_Module = "End_Module";
};

// The result of one finished run of an activity.
struct ResultRecord {
  std::string vID;
  int vHasScore = 0;
  int vPercent = 0;
  int vStars = 0;
  std::string vTimeStamp;
  bool vNext = false;

  // The record as signal data: an object with the six fields under their own names.
  Json fToJson() const;
  // The record in vData, as an activity sends it. Throws Error naming the field that is missing,
  // of the wrong type or out of range (stars 0 to 3, percent 0 to 100, vHasScore 0 or 1).
  static ResultRecord fRead(const Value& vData);
  static ResultRecord fRead(const Json& vRecord);
};
