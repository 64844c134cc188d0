// The device's network interfaces, as the services that list them offer them under a name: the
// platform's own service and, on hosts whose build has one, a native extension's.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct NetworkInterface {
  NetworkInterface(std::string vName, bool vActive, std::optional<bool> vMetered = std::nullopt)
      : name(std::move(vName)), active(vActive), metered(vMetered) {}

  std::string name;
  bool active = false;
  // Whether the connection on it is paid by the amount (a phone's hotspot, mobile data), where
  // the host tells; empty when it does not.
  std::optional<bool> metered;
};

class NetworkInfo {
 public:
  // Lists the interfaces; a failure is thrown and makes the service count as absent.
  using Provider = std::function<std::vector<NetworkInterface>()>;

  // The platform's service names wireless interfaces "WIFI<name>", mobile broadband ones
  // "MOBILE<name>" and wired Ethernet ones "ETH<name>"; the extension's keeps the host's own
  // names ("en0", "pdp_ip0").
  static inline const std::string Platform = "NetworkInfo";
  static inline const std::string Extension = "NativeNetworkInfo";

  // An empty provider withdraws the name. The platform's service is offered from the start
  // where the host has one.
  static void provide(const std::string& vName, Provider vProvider);
  // Empty when nothing is offered under the name.
  static Provider find(const std::string& vName);

  // The host's interfaces as the platform's service reports them, each metered as
  // NetworkManager says where it runs.
  static std::vector<NetworkInterface> hostInterfaces();
};
