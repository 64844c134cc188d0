// Protected storage for secrets, where the platform has one.
#pragma once

#include <optional>
#include <string>

class SecretBackend {
 public:
  virtual ~SecretBackend() = default;
  virtual bool available() const = 0;
  virtual std::optional<std::string> get(const std::string& vKey) = 0;
  virtual bool set(const std::string& vKey, const std::string& vValue) = 0;
  virtual void remove(const std::string& vKey) = 0;
};
