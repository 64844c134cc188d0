// fork and exec of the service binary; its first line on standard output names the port.
#include "ServiceProcess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <stdexcept>

ServiceProcess::ServiceProcess(const std::vector<std::string>& vArgs) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> args = {OVAN_SERVICE_BINARY};
  args.insert(args.end(), vArgs.begin(), vArgs.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  mPid = fork();
  if (mPid < 0) throw std::runtime_error("fork failed");
  if (mPid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  // Reading blocks until the line comes, or ends when the program exits without it.
  FILE* stream = fdopen(out[0], "r");
  char line[256];
  std::smatch m;
  while (fgets(line, sizeof line, stream)) {
    std::string text = line;
    if (std::regex_search(text, m, std::regex("ovan-service listening on [^ ]+:([0-9]+)"))) {
      mPort = std::stoi(m[1]);
      break;
    }
  }
  fclose(stream);
  if (mPort <= 0) {
    stop(SIGKILL);
    throw std::runtime_error("the service did not start");
  }
}

ServiceProcess::Refusal ServiceProcess::start(const std::vector<std::string>& vArgs) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> args = {OVAN_SERVICE_BINARY};
  args.insert(args.end(), vArgs.begin(), vArgs.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  Refusal r;
  FILE* stream = fdopen(out[0], "r");
  char line[512];
  // A program that starts after all is stopped at its first line, so that the test ends.
  while (!r.listened && fgets(line, sizeof line, stream)) {
    r.output += line;
    r.listened = r.output.find("ovan-service listening on") != std::string::npos;
  }
  if (r.listened) kill(pid, SIGTERM);
  fclose(stream);
  waitpid(pid, &r.status, 0);
  return r;
}

ServiceProcess::~ServiceProcess() {
  if (mPid > 0) stop(SIGKILL);
}

int ServiceProcess::stop(int vSignal) {
  int status = 0;
  if (mPid <= 0) return status;
  kill(mPid, vSignal);
  waitpid(mPid, &status, 0);
  mPid = -1;
  return status;
}
