// ovan-tool sha256 TEXT: the digest that the web service checks passwords and tokens with.
#pragma once

#include "Command.h"

class Sha256Command : public Command {
 public:
  std::string name() const override { return "sha256"; }
  std::string synopsis() const override { return "sha256 TEXT | sha256 --file PATH"; }
  std::string description() const override;
  int run(const std::vector<std::string>& vArgs, std::ostream& vOut,
          std::ostream& vErr) const override;
};
