// The proxies whose word on the client's address is taken: behind them the service reads the
// client from X-Forwarded-For or X-Real-IP; from anyone else those headers are ignored, since a
// client could write any address there and dodge its own throttle.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TrustedProxies {
 public:
  TrustedProxies() = default;
  // A comma-separated list of addresses and networks ("127.0.0.1, 10.0.0.0/8, fd00::/8").
  // Throws std::invalid_argument naming the entry that is not one.
  explicit TrustedProxies(std::string_view vList);

  bool empty() const { return mNetworks.empty(); }
  bool contains(const std::string& vAddress) const;
  // The client's address: vPeer itself unless vPeer is a trusted proxy; then the nearest
  // address of X-Forwarded-For that is not a trusted proxy (the proxies add to its end), else
  // X-Real-IP, else vPeer. An entry that is not an address ends the walk at the hop before it.
  std::string clientOf(const std::string& vPeer, std::string_view vForwardedFor,
                       std::string_view vRealIp) const;

 private:
  struct Network {
    std::array<std::uint8_t, 16> bytes{};
    int bits = 0;
  };
  // The address as 16 bytes (IPv4 mapped into IPv6) and its canonical text; nothing when the
  // text is not an address.
  static std::optional<std::pair<std::array<std::uint8_t, 16>, std::string>> parse(
      std::string_view vText);
  bool containsBytes(const std::array<std::uint8_t, 16>& vBytes) const;

  std::vector<Network> mNetworks;
};
