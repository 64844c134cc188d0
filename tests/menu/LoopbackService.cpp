// fork and exec of the service binary with its own settings file, data folder and a port of 0;
// its first line on standard output names the port it took.
#include "LoopbackService.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <vector>

LoopbackService::LoopbackService(const std::vector<std::string>& vFlags) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "ovan-service-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("no temporary folder for the service");
  mFolder = tmpl;
  // An empty settings file, so that no settings of the user's own reach the test.
  std::ofstream(mFolder / "service.ini").flush();
  std::vector<std::string> args = {OVAN_SERVICE_BINARY,
                                   "--settings",
                                   (mFolder / "service.ini").string(),
                                   "--listen",
                                   "127.0.0.1:0",
                                   "--data-dir",
                                   (mFolder / "data").string(),
                                   "--threads",
                                   "4"};
  args.insert(args.end(), vFlags.begin(), vFlags.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe failed");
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
  static const std::regex kListening("ovan-service listening on [^ ]+:([0-9]+)");
  while (fgets(line, sizeof line, stream)) {
    std::string text = line;
    if (std::regex_search(text, m, kListening)) {
      mPort = std::stoi(m[1]);
      break;
    }
  }
  fclose(stream);
  if (mPort <= 0) {
    stop();
    throw std::runtime_error("the service did not start");
  }
}

LoopbackService::~LoopbackService() {
  stop();
}

void LoopbackService::stop() {
  if (mPid > 0) {
    kill(mPid, SIGTERM);
    int status = 0;
    waitpid(mPid, &status, 0);
    mPid = -1;
  }
  std::error_code ec;
  std::filesystem::remove_all(mFolder, ec);
}

std::string LoopbackService::endpoint() const {
  return "http://127.0.0.1:" + std::to_string(mPort) + "/webService/default/index";
}
