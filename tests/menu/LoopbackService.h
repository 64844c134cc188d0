// A real ovan-service, the program itself, as a child process on a free loopback port, with its
// data in a temporary folder that goes with it.
#pragma once

#include "ServiceProcess.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class LoopbackService {
 public:
  // Starts the program and waits for the line that names its port; vFlags are more settings
  // ("--app-version", "1.10.0").
  explicit LoopbackService(const std::vector<std::string>& vFlags = {});
  // Stops it with SIGTERM, as a system's service manager does.
  ~LoopbackService();
  LoopbackService(const LoopbackService&) = delete;
  LoopbackService& operator=(const LoopbackService&) = delete;

  int port() const { return mProcess->port(); }
  // The address of the commands, as the player's "endpoint" setting gives it.
  std::string endpoint() const;
  // Its data folder: the database and the outbox of mails.
  std::filesystem::path dataFolder() const { return mFolder / "data"; }

 private:
  void stop();

  std::filesystem::path mFolder;
  std::unique_ptr<ServiceProcess> mProcess;
};
