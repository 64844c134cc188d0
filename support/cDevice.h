// Whether the device is on Wi-Fi, or on any network, from the network-information service that
// the host offers: the platform's own or, where that is missing, a native extension's; and
// whether level media may be downloaded or streamed on the connection it has.
#pragma once

#include <string>

#include "cBase.h"

class cDevice : public cBase {
 public:
  // An active Wi-Fi interface exists.
  static bool pIsWifi();
  // An active Wi-Fi or mobile-data interface exists.
  static bool pHasNetwork();

  // What the media rule decides, and why, in words for a parent or a support line.
  struct MediaRule {
    bool allowed = false;
    std::string why;
  };
  // The player's setting "media-network" decides first ("never", "any"); with "wifi-only" an
  // active Wi-Fi or wired interface that is not known to be metered allows media, mobile data
  // and metered links do not.
  static MediaRule fMediaRule(const std::string& vSetting);
  // The rule under the running player's setting.
  static bool pMediaAllowed();

 private:
  static bool fAnyActive(bool vMobileToo);
};
