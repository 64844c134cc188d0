// Address lists and the walk along X-Forwarded-For.
#include "TrustedProxies.h"

#include <arpa/inet.h>

#include <cstring>
#include <stdexcept>

namespace {

// The result is a view into the caller's text, so it must not outlive that text.
std::string_view trimmed(std::string_view v) {
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
  return v;
}

}  // namespace

// IPv4 is stored in its mapped IPv6 form, ten zero bytes, two of 0xff, then the four address
// bytes, so that one byte comparison serves both families.
std::optional<std::pair<std::array<std::uint8_t, 16>, std::string>> TrustedProxies::parse(
    std::string_view vText) {
  vText = trimmed(vText);
  if (vText.size() > 2 && vText.front() == '[' && vText.back() == ']')
    vText = vText.substr(1, vText.size() - 2);
  // INET6_ADDRSTRLEN counts the terminating zero, so text of that size or more is refused before
  // it is copied; inet_pton needs the terminated copy.
  if (vText.empty() || vText.size() >= INET6_ADDRSTRLEN) return std::nullopt;
  std::string text(vText);
  std::array<std::uint8_t, 16> bytes{};
  char canonical[INET6_ADDRSTRLEN];
  in_addr v4{};
  in6_addr v6{};
  if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
    bytes[10] = bytes[11] = 0xff;
    std::memcpy(bytes.data() + 12, &v4, 4);
    inet_ntop(AF_INET, &v4, canonical, sizeof canonical);
  } else if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
    std::memcpy(bytes.data(), &v6, 16);
    // A mapped address gets the plain IPv4 text, so both spellings of one client give the same
    // string. The constructor also relies on this to tell the families apart.
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
      std::memcpy(&v4, bytes.data() + 12, 4);
      inet_ntop(AF_INET, &v4, canonical, sizeof canonical);
    } else {
      inet_ntop(AF_INET6, &v6, canonical, sizeof canonical);
    }
  } else {
    return std::nullopt;
  }
  return std::pair{bytes, std::string(canonical)};
}

TrustedProxies::TrustedProxies(std::string_view vList) {
  while (!vList.empty()) {
    auto comma = vList.find(',');
    std::string_view entry = trimmed(vList.substr(0, comma));
    vList = comma == std::string_view::npos ? std::string_view() : vList.substr(comma + 1);
    // Blank entries, as after a trailing comma, are skipped.
    if (entry.empty()) continue;
    auto slash = entry.find('/');
    auto address = parse(entry.substr(0, slash));
    if (!address)
      throw std::invalid_argument("setting trusted-proxies: \"" + std::string(entry) +
                                  "\" is not an address or a network");
    // Canonical IPv4 text has no colon; a mapped entry thus counts as IPv4 and takes a prefix of
    // at most 32.
    bool v4 = address->second.find(':') == std::string::npos;
    int bits = 128;
    if (slash != std::string_view::npos) {
      std::string_view length = entry.substr(slash + 1);
      int n = 0;
      // At most three digits, so std::stoi can neither throw nor overflow.
      bool digits = !length.empty() && length.size() <= 3;
      for (char c : length) digits = digits && c >= '0' && c <= '9';
      if (digits) n = std::stoi(std::string(length));
      if (!digits || n > (v4 ? 32 : 128))
        throw std::invalid_argument("setting trusted-proxies: \"" + std::string(entry) +
                                    "\" has no valid prefix length");
      bits = v4 ? 96 + n : n;
    }
    mNetworks.push_back({address->first, bits});
  }
}

bool TrustedProxies::containsBytes(const std::array<std::uint8_t, 16>& vBytes) const {
  for (const Network& n : mNetworks) {
    int whole = n.bits / 8;
    int rest = n.bits % 8;
    if (std::memcmp(n.bytes.data(), vBytes.data(), static_cast<std::size_t>(whole)) != 0) continue;
    // A /12 on IPv4 is 108 bits: 13 whole bytes, then 4 bits under the mask 0xf0. With rest 0 the
    // bytes at index whole are not read, which matters at 128 bits, where whole is 16, past the
    // end.
    auto mask = static_cast<std::uint8_t>(0xff << (8 - rest));
    if (rest == 0 || (n.bytes[whole] & mask) == (vBytes[whole] & mask)) return true;
  }
  return false;
}

bool TrustedProxies::contains(const std::string& vAddress) const {
  if (mNetworks.empty()) return false;
  auto address = parse(vAddress);
  return address && containsBytes(address->first);
}

std::string TrustedProxies::clientOf(const std::string& vPeer, std::string_view vForwardedFor,
                                     std::string_view vRealIp) const {
  // An untrusted peer is returned as given, not in canonical form.
  if (!contains(vPeer)) return vPeer;
  std::string hop = vPeer;
  bool walked = false;
  // The walk goes from the right: for "A, B, P" with only P trusted, P is passed, B is returned
  // and A is never looked at.
  while (!trimmed(vForwardedFor).empty()) {
    auto comma = vForwardedFor.rfind(',');
    std::string_view entry =
        comma == std::string_view::npos ? vForwardedFor : vForwardedFor.substr(comma + 1);
    vForwardedFor =
        comma == std::string_view::npos ? std::string_view() : vForwardedFor.substr(0, comma);
    auto address = parse(entry);
    // A blank entry between commas ends the walk here as well.
    if (!address) return hop;
    hop = address->second;
    walked = true;
    if (!containsBytes(address->first)) return hop;
  }
  // Every hop was a trusted proxy, so the leftmost one is the answer; X-Real-IP counts only when
  // X-Forwarded-For is blank.
  if (walked) return hop;
  auto real = parse(vRealIp);
  return real ? real->second : vPeer;
}
