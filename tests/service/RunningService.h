// An ovan-service inside the test process, on a free loopback port, with its data folder, media
// folder and outbox in a temporary folder and a clock the test sets by hand.
#pragma once

#include "ServiceHost.h"
#include "TempFolder.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class RunningService {
 public:
  // vDatabase empty: an SQLite file in the temporary folder.
  explicit RunningService(const std::string& vDatabase = "",
                          std::size_t vMaxBodyBytes = 1024 * 1024);
  ~RunningService();

  int port() const { return mPort; }
  std::int64_t now() const { return mNow->load(); }
  void setNow(std::int64_t vNow) { mNow->store(vNow); }
  // A device clock for clients: each reading moves the test's clock on by one second, so that
  // every request has a time (and so a token) of its own.
  std::function<std::int64_t()> clock() const;
  const std::filesystem::path& folder() const { return mFolder.path(); }
  std::filesystem::path media() const { return mFolder.path() / "media"; }
  ServiceSettings settings() const { return mSettings; }
  // The mails written so far, oldest first, after every mail handed over has been written.
  std::vector<std::string> mails();
  ServiceHost& host() { return *mHost; }
  // Stops the service and starts it again on the same data, at the test's clock; the port is new.
  void restart();

 private:
  void start();

  TempFolder mFolder;
  ServiceSettings mSettings;
  std::shared_ptr<std::atomic<std::int64_t>> mNow;
  std::unique_ptr<ServiceHost> mHost;
  std::thread mThread;
  int mPort = -1;
};
