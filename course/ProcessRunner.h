// Runs external programs (espeak-ng, ffmpeg) with their arguments as given, never through a
// shell, a few at a time; any failure raises an error naming the command.
#pragma once

#include <string>
#include <vector>

class ProcessRunner {
 public:
  using Command = std::vector<std::string>;

  explicit ProcessRunner(int vJobs) : mJobs(vJobs < 1 ? 1 : vJobs) {}

  // Runs every command, at most mJobs at once; stdin and stdout are /dev/null, stderr is kept
  // for the error. Returns when all have ended; throws when one failed.
  void runAll(const std::vector<Command>& vCommands) const;
  void run(const Command& vCommand) const { runAll({vCommand}); }

 private:
  int mJobs;
};
