// ovan-tool aes128 KEY TEXT: the cipher text of the sign-up and change-password fields.
#pragma once

#include "Command.h"

class Aes128Command : public Command {
 public:
  std::string name() const override { return "aes128"; }
  std::string synopsis() const override { return "aes128 KEY TEXT | aes128 KEY --file PATH"; }
  std::string description() const override;
  int run(const std::vector<std::string>& vArgs, std::ostream& vOut,
          std::ostream& vErr) const override;
};
