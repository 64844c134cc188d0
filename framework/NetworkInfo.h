// The device's network interfaces, as the services that list them offer them under a name: the
// platform's own service and, on hosts whose build has one, a native extension's.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct NetworkInterface {
  std::string name;
  bool active = false;
};

class NetworkInfo {
 public:
  // Lists the interfaces; a failure is thrown and makes the service count as absent.
  using Provider = std::function<std::vector<NetworkInterface>()>;

  // The platform's service names wireless interfaces "WIFI<name>" and mobile broadband ones
  // "MOBILE<name>"; the extension's keeps the host's own names ("en0", "pdp_ip0").
  static inline const std::string Platform = "NetworkInfo";
  static inline const std::string Extension = "NativeNetworkInfo";

  // An empty provider withdraws the name. The platform's service is offered from the start
  // where the host has one.
  static void provide(const std::string& vName, Provider vProvider);
  // Empty when nothing is offered under the name.
  static Provider find(const std::string& vName);

  // The host's interfaces as the platform's service reports them.
  static std::vector<NetworkInterface> hostInterfaces();
};
