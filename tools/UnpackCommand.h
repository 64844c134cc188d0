// ovan-tool unpack ARCHIVE FOLDER [--delete] [--max-ratio=N]: unpacks an expansion archive as the
// player does.
#pragma once

#include "Command.h"

class UnpackCommand : public Command {
 public:
  std::string name() const override { return "unpack"; }
  std::string synopsis() const override {
    return "unpack ARCHIVE FOLDER [--delete] [--max-ratio=N]";
  }
  std::string description() const override;
  int run(const std::vector<std::string>& vArgs, std::ostream& vOut,
          std::ostream& vErr) const override;
};
