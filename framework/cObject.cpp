// The root receiver: hands nothing on.
#include "cObject.h"

#include "cSys.h"

cObject::~cObject() {
  cSys::fForget(this);
}

bool cObject::fOnSignal(cObject*, const std::string&, const Value&) {
  return false;
}

bool cObject::fSetNumber(const std::string&, double) {
  return false;
}
