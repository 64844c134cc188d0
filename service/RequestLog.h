// One line per request on standard error, as text or JSON: the request id, the command, the
// HTTP status, the answer's status and code, and the duration. Nothing the client sent goes in
// but a command name the service knows, so that no token, digest, address or forged line can.
#pragma once

#include <string>
#include <string_view>

class RequestLog {
 public:
  enum class Format { None, Text, Json };

  // "text", "json" or "none"; throws std::invalid_argument for anything else.
  static Format formatOf(std::string_view vName);

  explicit RequestLog(Format vFormat) : mFormat(vFormat) {}

  bool enabled() const { return mFormat != Format::None; }
  void write(std::string_view vId, std::string_view vCommand, int vHttpStatus,
             std::string_view vStatus, int vCode, double vSeconds) const;

 private:
  Format mFormat;
};
