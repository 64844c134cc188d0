// The ovan-service program run as a child process on a free loopback port, for the tests that
// kill it or send it signals.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

class ServiceProcess {
 public:
  // Starts the program with vArgs and waits for its "listening on" line.
  explicit ServiceProcess(const std::vector<std::string>& vArgs);
  ~ServiceProcess();
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;

  // How a start that should fail went: whether the program said it was listening (it is then
  // stopped), its wait status and what it wrote to standard output and standard error.
  struct Refusal {
    bool listened = false;
    int status = 0;
    std::string output;
  };
  static Refusal start(const std::vector<std::string>& vArgs);

  int port() const { return mPort; }
  // Sends the signal and waits for the process; answers its wait status.
  int stop(int vSignal);

 private:
  pid_t mPid = -1;
  int mPort = -1;
};
