// Secrets in the Secret Service through libsecret, when one answers within the wait given at
// start; otherwise the store is unavailable and secrets stay in the ordinary store.
#pragma once

#include <atomic>
#include <memory>

#include "Runtime.h"

class SecretStore final : public SecretBackend {
 public:
  explicit SecretStore(int vWaitMs = 2000);
  bool available() const override { return mAvailable; }
  std::optional<std::string> get(const std::string& vKey) override;
  bool set(const std::string& vKey, const std::string& vValue) override;
  void remove(const std::string& vKey) override;

 private:
  bool mAvailable = false;
};
