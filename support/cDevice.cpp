// The services are looked up by name each time, since neither exists on every host; one that
// is missing or fails counts as absent, so both properties answer false rather than fail.
#include "cDevice.h"

#include "NetworkInfo.h"
#include "cSys.h"

namespace {

struct Naming {
  std::string wifi;
  std::string mobile;
};

bool anyActive(const NetworkInfo::Provider& vProvider, const Naming& vNaming, bool vMobileToo) {
  try {
    for (const NetworkInterface& i : vProvider()) {
      if (!i.active) continue;
      if (i.name.starts_with(vNaming.wifi)) return true;
      if (vMobileToo && i.name.starts_with(vNaming.mobile)) return true;
    }
  } catch (...) {
    // A service that fails answers as an absent one: no network.
  }
  return false;
}

}  // namespace

bool cDevice::fAnyActive(bool vMobileToo) {
  // The platform's service decides alone when it exists, even when none of its names match.
  if (auto platform = NetworkInfo::find(NetworkInfo::Platform))
    return anyActive(platform, {"WIFI", "MOBILE"}, vMobileToo);
  if (auto extension = NetworkInfo::find(NetworkInfo::Extension))
    return anyActive(extension, {"en", "pdp_ip"}, vMobileToo);
  return false;
}

bool cDevice::pIsWifi() {
  return fAnyActive(false);
}

bool cDevice::pHasNetwork() {
  return fAnyActive(true);
}

bool cDevice::pMediaAllowed() {
  return fMediaRule(cSys::fGetSetting("media-network")).allowed;
}

cDevice::MediaRule cDevice::fMediaRule(const std::string& vSetting) {
  const std::string& setting = vSetting;
  if (setting == "never") return {false, "the setting media-network is \"never\""};
  if (setting == "any") return {true, "the setting media-network is \"any\""};
  std::vector<NetworkInterface> list;
  std::string wifiPrefix = "WIFI", wiredPrefix = "ETH";
  try {
    if (auto platform = NetworkInfo::find(NetworkInfo::Platform)) {
      list = platform();
    } else if (auto extension = NetworkInfo::find(NetworkInfo::Extension)) {
      list = extension();
      wifiPrefix = "en";
      wiredPrefix.clear();
    } else {
      return {false, "no network-information service tells what the connection is"};
    }
  } catch (...) {
    return {false, "the network-information service failed"};
  }
  std::string metered;
  for (const NetworkInterface& i : list) {
    if (!i.active) continue;
    const bool wifi = i.name.starts_with(wifiPrefix);
    const bool wired = !wiredPrefix.empty() && i.name.starts_with(wiredPrefix);
    if (!wifi && !wired) continue;
    if (i.metered.value_or(false)) {
      metered = i.name;
      continue;
    }
    return {true, std::string(wifi ? "Wi-Fi" : "wired") + " interface " + i.name + " is active" +
                      (i.metered ? " and not metered" : "")};
  }
  if (!metered.empty()) return {false, "the connection on " + metered + " is metered"};
  return {false, "no active Wi-Fi or wired interface (mobile data is not used for media)"};
}
