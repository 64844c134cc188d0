// The registry of network-information services, and the platform's service on Linux: the
// kernel's interface list, with the kind of each interface read from /sys/class/net and
// whether it is metered from NetworkManager.
#include "NetworkInfo.h"

#include "NetworkManagerInfo.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

namespace {

std::map<std::string, NetworkInfo::Provider>& registry() {
  static std::map<std::string, NetworkInfo::Provider> providers = {
      {NetworkInfo::Platform, &NetworkInfo::hostInterfaces}};
  return providers;
}

// The kernel marks wireless devices with a "wireless" folder (or a "phy80211" link) and states
// DEVTYPE=wlan or DEVTYPE=wwan in the device's uevent.
std::string kindPrefix(const std::string& vName) {
  const std::string base = "/sys/class/net/" + vName;
  std::ifstream uevent(base + "/uevent");
  for (std::string line; std::getline(uevent, line);) {
    if (line == "DEVTYPE=wlan") return "WIFI";
    if (line == "DEVTYPE=wwan") return "MOBILE";
  }
  std::error_code error;
  if (std::filesystem::exists(base + "/wireless", error) ||
      std::filesystem::exists(base + "/phy80211", error))
    return "WIFI";
  // Wired Ethernet is hardware (a "device" link) of link type 1; bridges, veth pairs and
  // tunnels have no device and stay unnamed.
  std::ifstream type(base + "/type");
  int linkType = 0;
  if (type >> linkType && linkType == 1 && std::filesystem::exists(base + "/device", error))
    return "ETH";
  return "";
}

}  // namespace

void NetworkInfo::provide(const std::string& vName, Provider vProvider) {
  if (vProvider)
    registry()[vName] = std::move(vProvider);
  else
    registry().erase(vName);
}

NetworkInfo::Provider NetworkInfo::find(const std::string& vName) {
  auto it = registry().find(vName);
  return it == registry().end() ? Provider{} : it->second;
}

std::vector<NetworkInterface> NetworkInfo::hostInterfaces() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) throw std::runtime_error("the interface list cannot be read");
  // getifaddrs gives one entry per address; an interface is active when it is up with a carrier.
  std::map<std::string, bool> active;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_name) continue;
    const bool up = (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING);
    active[a->ifa_name] = active[a->ifa_name] || up;
  }
  freeifaddrs(list);
  const std::map<std::string, bool> metered = NetworkManagerInfo::metered();
  std::vector<NetworkInterface> result;
  for (const auto& [name, isActive] : active) {
    auto m = metered.find(name);
    result.push_back({kindPrefix(name) + name, isActive,
                      m == metered.end() ? std::nullopt : std::optional<bool>(m->second)});
  }
  return result;
}
