// What NetworkManager knows of the device's interfaces over D-Bus (GDBus): whether the
// connection on each is metered. Hosts without NetworkManager answer nothing.
#pragma once

#include <map>
#include <string>

class NetworkManagerInfo {
 public:
  // Interface name to metered (NetworkManager's "yes" and "guess-yes" count as metered, "no"
  // and "guess-no" as not); interfaces whose state it does not know are left out. vBus is a
  // D-Bus address; empty: the system bus.
  static std::map<std::string, bool> metered(const std::string& vBus = "");
};
