// ovan-tool: the command line for authors and support. Each subcommand is one Command class;
// a new one needs its file pair and a line in the table below.
#include <exception>
#include <iostream>
#include <memory>

#include "Aes128Command.h"
#include "CheckCommand.h"
#include "NetinfoCommand.h"
#include "Sha256Command.h"
#include "UnpackCommand.h"

namespace {

// Builds the table of commands, finds the one whose name equals the first argument and runs it
// with the arguments after that name. Help is answered here from the command's synopsis and
// description, and the command's return value becomes the exit code.
std::vector<std::unique_ptr<Command>> commands() {
  std::vector<std::unique_ptr<Command>> table;
  table.push_back(std::make_unique<Sha256Command>());
  table.push_back(std::make_unique<Aes128Command>());
  table.push_back(std::make_unique<UnpackCommand>());
  table.push_back(std::make_unique<NetinfoCommand>());
  table.push_back(std::make_unique<CheckCommand>());
  return table;
}

// Lists the commands in table order. The caller picks the stream: standard output when help was
// asked for, standard error when the command is absent or unknown.
void overview(std::ostream& vOut, const std::vector<std::unique_ptr<Command>>& vTable) {
  vOut << "usage: ovan-tool COMMAND [ARGUMENTS]\n\ncommands:\n";
  for (const auto& c : vTable) vOut << "  ovan-tool " << c->synopsis() << "\n";
  vOut << "\n\"ovan-tool COMMAND --help\" tells more about one command.\n";
}

}  // namespace

int main(int argc, char** argv) {
  const auto table = commands();
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    overview(std::cerr, table);
    return Command::Usage;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    overview(std::cout, table);
    return Command::Ok;
  }
  for (const auto& c : table) {
    if (c->name() != args[0]) continue;
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // Help is looked for in all arguments before the command runs, so "unpack a.zip out --delete
    // --help" prints the help and unpacks nothing.
    for (const std::string& a : rest) {
      if (a == "--help" || a == "-h") {
        std::cout << "usage: ovan-tool " << c->synopsis() << "\n\n" << c->description();
        return Command::Ok;
      }
    }
    try {
      const int code = c->run(rest, std::cout, std::cerr);
      // The command has already written its own message to the error stream; the synopsis is added
      // here for all of them.
      if (code == Command::Usage) std::cerr << "usage: ovan-tool " << c->synopsis() << "\n";
      return code;
    } catch (const std::exception& error) {
      // A command may let an exception escape: it becomes one line with the command's name, and
      // the exit code Failed.
      std::cerr << "ovan-tool " << c->name() << ": " << error.what() << "\n";
      return Command::Failed;
    }
  }
  std::cerr << "ovan-tool: unknown command \"" << args[0] << "\"\n\n";
  overview(std::cerr, table);
  return Command::Usage;
}
