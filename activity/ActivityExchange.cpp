// The result record as JSON, and its reader with the checks every receiver relies on.
#include "ActivityExchange.h"

#include <cmath>

#include "Error.h"

namespace {

// Turns a result record into a JSON object and back, the way back throwing an Error on a record
// that breaks a rule. The reader takes one field after another, and each helper looks the field up
// before it checks the type, so the first fault in reading order is the one reported and no
// half-filled record is returned.
const Json& field(const Json& vRecord, const char* vName) {
  if (!vRecord.contains(vName)) throw Error(std::string("the result record has no field ") + vName);
  return vRecord[vName];
}

// A whole number from vLow to vHigh; numbers arrive as JSON reals.
int wholeIn(const Json& vRecord, const char* vName, int vLow, int vHigh) {
  const Json& v = field(vRecord, vName);
  if (!v.isNumber())
    throw Error(std::string("the result record's ") + vName + " is " + v.dump() + ", not a number");
  const double n = v.asNumber();
  // The range is tested on the double, before the cast, because casting a number that no int can
  // hold is undefined. For vStars, 0 to 3, the value 2.0 passes as 2, while 2.5 and 4 throw.
  if (!std::isfinite(n) || n != std::floor(n) || n < vLow || n > vHigh)
    throw Error(std::string("the result record's ") + vName + " " + v.dump() +
                " is not a whole number from " + std::to_string(vLow) + " to " +
                std::to_string(vHigh));
  return static_cast<int>(n);
}

std::string text(const Json& vRecord, const char* vName) {
  const Json& v = field(vRecord, vName);
  if (!v.isString())
    throw Error(std::string("the result record's ") + vName + " is " + v.dump() + ", not a text");
  return v.asString();
}

}  // namespace

Json ResultRecord::fToJson() const {
  Json j;
  j["vID"] = vID;
  j["vHasScore"] = vHasScore;
  j["vPercent"] = vPercent;
  j["vStars"] = vStars;
  j["vTimeStamp"] = vTimeStamp;
  j["vNext"] = vNext;
  return j;
}

ResultRecord ResultRecord::fRead(const Value& vData) {
  if (!vData.isJson()) throw Error("the signal carries no result record");
  return fRead(vData.asJson());
}

ResultRecord ResultRecord::fRead(const Json& vRecord) {
  if (!vRecord.isObject()) throw Error("the result record " + vRecord.dump() + " is not an object");
  ResultRecord r;
  r.vID = text(vRecord, "vID");
  // The helper accepts an empty text, so vID needs this test of its own; vTimeStamp may be empty.
  if (r.vID.empty()) throw Error("the result record's vID is empty");
  r.vHasScore = wholeIn(vRecord, "vHasScore", 0, 1);
  r.vPercent = wholeIn(vRecord, "vPercent", 0, 100);
  r.vStars = wholeIn(vRecord, "vStars", 0, 3);
  r.vTimeStamp = text(vRecord, "vTimeStamp");
  const Json& next = field(vRecord, "vNext");
  if (!next.isBool())
    throw Error("the result record's vNext is " + next.dump() + ", not true or false");
  r.vNext = next.asBool();
  return r;
}
