// Runs a shell command line for the tool tests: its exit code and what it wrote on stdout.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

struct CommandRun {
  int code = -1;
  std::string out;
};

inline CommandRun runCommand(const std::string& vCommand) {
  CommandRun result;
  FILE* pipe = popen(vCommand.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    result.out.append(buffer, n);
  const int status = pclose(pipe);
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}
