// A private D-Bus daemon with a stand-in NetworkManager on it: the device list and each device's
// interface name and metered state, answered by GDBus on a thread of its own.
#pragma once

#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

typedef struct _GMainLoop GMainLoop;

class FakeNetworkManager {
 public:
  // Interface name to NetworkManager's metered code (0 unknown, 1 yes, 2 no, 3 guess-yes, 4
  // guess-no). vRunning false: the bus runs, but nothing answers under NetworkManager's name.
  explicit FakeNetworkManager(std::map<std::string, unsigned> vDevices, bool vRunning = true);
  ~FakeNetworkManager();
  FakeNetworkManager(const FakeNetworkManager&) = delete;
  FakeNetworkManager& operator=(const FakeNetworkManager&) = delete;

  // The daemon's address, for NetworkManagerInfo.
  const std::string& address() const { return mAddress; }

 private:
  void serve(std::promise<void>* vReady);

  struct Device {
    std::string name;
    unsigned metered = 0;
  };
  std::vector<Device> mDevices;
  bool mRunning = true;
  std::string mAddress;
  int mDaemon = -1;
  GMainLoop* mLoop = nullptr;
  std::thread mThread;
};
