// The services are looked up by name each time, since neither exists on every host; one that
// is missing or fails counts as absent, so both properties answer false rather than fail.
#include "cDevice.h"

#include "NetworkInfo.h"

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
