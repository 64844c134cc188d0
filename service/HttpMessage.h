// One HTTP request as the event loops read it, and one answer as they send it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct HttpRequest {
  std::string method;
  std::string target;
  std::string contentType;
  std::string range;
  // The Cookie header (several joined with "; ").
  std::string cookie;
  std::string ifRange;
  // What a proxy in front says of the client and of the request; believed only from a trusted
  // proxy.
  std::string forwardedFor;
  std::string realIp;
  std::string requestId;
  std::optional<std::uint64_t> contentLength;
  // The body, unless it was over the cap (tooLarge): then it is dropped as it comes.
  std::string body;
  bool tooLarge = false;
  // The source address as text ("127.0.0.1", "::1"); an IPv4 address mapped into IPv6 reads as
  // the IPv4 address.
  std::string remoteAddress;
};

struct HttpAnswer {
  int status = 200;
  std::string contentType;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  // The connection closes once the answer is sent.
  bool close = false;
  // A file answer: the open file (the connection closes it), the first byte and the length;
  // the body is then empty.
  int file = -1;
  std::uint64_t fileOffset = 0;
  std::uint64_t fileLength = 0;
};
