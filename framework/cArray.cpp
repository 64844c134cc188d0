// List helpers that need the runtime (its random source) or JSON records.
#include "cArray.h"

#include "cSys.h"

int cArray::fFind(const Json::Array& vArray, const std::string& vProperty, const Json& vValue) {
  for (std::size_t i = 0; i < vArray.size(); ++i)
    if (vArray[i].isObject() && vArray[i].contains(vProperty) && vArray[i][vProperty] == vValue)
      return static_cast<int>(i);
  return -1;
}

double cArray::random() {
  return cSys::fRandom();
}
