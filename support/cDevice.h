// Whether the device is on Wi-Fi, or on any network, from the network-information service that
// the host offers: the platform's own or, where that is missing, a native extension's.
#pragma once

#include <string>

#include "cBase.h"

class cDevice : public cBase {
 public:
  // An active Wi-Fi interface exists.
  static bool pIsWifi();
  // An active Wi-Fi or mobile-data interface exists.
  static bool pHasNetwork();

 private:
  static bool fAnyActive(bool vMobileToo);
};
