// ovan-tool netinfo: the interfaces that the player's Wi-Fi test sees, its answers, and what the
// media rule decides under the player's settings.
#pragma once

#include "Command.h"

class NetinfoCommand : public Command {
 public:
  std::string name() const override { return "netinfo"; }
  std::string synopsis() const override { return "netinfo [--media-network=wifi-only|any|never]"; }
  std::string description() const override;
  int run(const std::vector<std::string>& vArgs, std::ostream& vOut,
          std::ostream& vErr) const override;
};
