// ovan-tool netinfo.
#include "NetinfoCommand.h"

#include "Error.h"
#include "NetworkInfo.h"
#include "Settings.h"
#include "cDevice.h"

// Prints one line per network interface, then the answers of cDevice and the media rule. The
// settings are loaded and checked first, so a bad setting or a stray argument returns Usage with
// nothing written to vOut.
std::string NetinfoCommand::description() const {
  return "Lists the network interfaces as the platform's service names them (\"WIFI...\" for\n"
         "wireless, \"MOBILE...\" for mobile broadband, \"ETH...\" for wired Ethernet), each\n"
         "active or inactive and, where NetworkManager tells, metered or not; then whether the\n"
         "player counts the device as on Wi-Fi and as on any network, and whether it downloads\n"
         "or streams level media now (the setting media-network: wifi-only, any or never) and\n"
         "why.\n";
}

int NetinfoCommand::run(const std::vector<std::string>& vArgs, std::ostream& vOut,
                        std::ostream& vErr) const {
  // The player's own settings, so that the answer is the one the player gives.
  Settings settings;
  std::vector<std::string> rest;
  try {
    settings.loadFile(Settings::defaultFile());
    settings.loadEnvironment();
    rest = settings.loadFlags(vArgs);
    // Runs after the file, the environment and the flags are all in, so it judges the combined
    // settings.
    settings.check();
  } catch (const Error& error) {
    vErr << error.what() << "\n";
    return Usage;
  }
  // What loadFlags hands back was not taken as a setting, and this command has no other arguments.
  if (!rest.empty()) {
    vErr << "netinfo takes only the player's settings, such as --media-network=any\n";
    return Usage;
  }
  // Without a provider only the list is replaced by a notice; the three answers below are still
  // printed.
  if (auto provider = NetworkInfo::find(NetworkInfo::Platform)) {
    for (const NetworkInterface& i : provider()) {
      vOut << i.name << " " << (i.active ? "active" : "inactive");
      // metered is optional: when unset, the line ends after "active" or "inactive".
      if (i.metered) vOut << (*i.metered ? " metered" : " unmetered");
      vOut << "\n";
    }
  } else {
    vOut << "no network-information service on this host\n";
  }
  vOut << "wifi " << (cDevice::pIsWifi() ? "yes" : "no") << "\n";
  vOut << "network " << (cDevice::pHasNetwork() ? "yes" : "no") << "\n";
  const cDevice::MediaRule rule = cDevice::fMediaRule(settings.get("media-network"));
  vOut << "media " << (rule.allowed ? "yes" : "no") << " (" << rule.why << ")\n";
  return Ok;
}
