// The countries of the sign-up form: identifier and name, seeded into the database, so that a
// sign-up names a country the form offers.
#pragma once

#include "Store.h"

#include <vector>

class Countries {
 public:
  static const std::vector<Store::Country>& seed();
};
