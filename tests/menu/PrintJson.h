// Lets test failures show JSON values as their text.
#pragma once

#include <ostream>

#include "Json.h"

inline void PrintTo(const Json& vValue, std::ostream* vOut) {
  *vOut << vValue.dump();
}
