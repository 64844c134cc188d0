// ovan-tool netinfo.
#include "NetinfoCommand.h"

#include "NetworkInfo.h"
#include "cDevice.h"

std::string NetinfoCommand::description() const {
  return "Lists the network interfaces as the platform's service names them (\"WIFI...\" for\n"
         "wireless, \"MOBILE...\" for mobile broadband), each active or inactive, then whether\n"
         "the player counts the device as on Wi-Fi and as on any network.\n";
}

int NetinfoCommand::run(const std::vector<std::string>& vArgs, std::ostream& vOut,
                        std::ostream& vErr) const {
  if (!vArgs.empty()) {
    vErr << "netinfo takes no arguments\n";
    return Usage;
  }
  if (auto provider = NetworkInfo::find(NetworkInfo::Platform)) {
    for (const NetworkInterface& i : provider())
      vOut << i.name << " " << (i.active ? "active" : "inactive") << "\n";
  } else {
    vOut << "no network-information service on this host\n";
  }
  vOut << "wifi " << (cDevice::pIsWifi() ? "yes" : "no") << "\n";
  vOut << "network " << (cDevice::pHasNetwork() ? "yes" : "no") << "\n";
  return Ok;
}
