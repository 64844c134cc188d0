// The service program with its own settings file, data folder and a port of 0, started through
// ServiceProcess.
#include "LoopbackService.h"

#include <signal.h>
#include <stdlib.h>

#include <fstream>
#include <stdexcept>

LoopbackService::LoopbackService(const std::vector<std::string>& vFlags) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "ovan-service-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("no temporary folder for the service");
  mFolder = tmpl;
  // An empty settings file, so that no settings of the user's own reach the test.
  std::ofstream(mFolder / "service.ini").flush();
  std::vector<std::string> args = {
      "--settings", (mFolder / "service.ini").string(), "--listen",  "127.0.0.1:0",
      "--data-dir", (mFolder / "data").string(),        "--threads", "4"};
  args.insert(args.end(), vFlags.begin(), vFlags.end());
  try {
    mProcess = std::make_unique<ServiceProcess>(args);
  } catch (...) {
    stop();
    throw;
  }
}

LoopbackService::~LoopbackService() {
  stop();
}

void LoopbackService::stop() {
  if (mProcess) {
    mProcess->stop(SIGTERM);
    mProcess.reset();
  }
  std::error_code ec;
  std::filesystem::remove_all(mFolder, ec);
}

std::string LoopbackService::endpoint() const {
  return "http://127.0.0.1:" + std::to_string(port()) + "/webService/default/index";
}
