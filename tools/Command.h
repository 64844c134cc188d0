// One subcommand of ovan-tool: its name, its help text and what it does with its arguments.
#pragma once

#include <ostream>
#include <string>
#include <vector>

class Command {
 public:
  // Exit codes: 0 success, 1 the work failed, 2 the command line is wrong.
  static constexpr int Ok = 0;
  static constexpr int Failed = 1;
  static constexpr int Usage = 2;

  virtual ~Command() = default;
  virtual std::string name() const = 0;
  // The first line of the help: "unpack ARCHIVE FOLDER [--delete]".
  virtual std::string synopsis() const = 0;
  // The rest of the help, a few lines on what it does.
  virtual std::string description() const = 0;
  // vArgs are the arguments after the subcommand's name, "--help" already handled. Errors are
  // thrown (their message is shown) or answered with Usage after writing to vErr.
  virtual int run(const std::vector<std::string>& vArgs, std::ostream& vOut,
                  std::ostream& vErr) const = 0;
};
