// One running ovan-service: the store, the key, the mailer, the commands and the HTTP server
// with its endpoint "/webService/default/index" and the media under "/ovanmedia/". The program
// and the tests start it the same way.
#pragma once

#include "CourseService.h"
#include "DigestVault.h"
#include "Mailer.h"
#include "MediaFiles.h"
#include "ServiceSettings.h"
#include "Store.h"

#include <httplib.h>

#include <memory>

class ServiceHost {
 public:
  explicit ServiceHost(const ServiceSettings& vSettings, CourseService::Clock vClock = {});
  ~ServiceHost();
  ServiceHost(const ServiceHost&) = delete;
  ServiceHost& operator=(const ServiceHost&) = delete;

  // Binds the listening socket; answers the port (the free one picked when the setting was 0).
  // Throws std::runtime_error naming the address when it cannot, as when the port is in use.
  int bind();
  // Serves until stop(); returns false when serving could not start.
  bool run();
  // Safe from any thread: the server stops accepting, finishes the requests it has, and run()
  // returns.
  void stop();
  bool isRunning() const { return mServer.is_running(); }

  Store& store() { return *mStore; }
  Mailer& mailer() { return *mMailer; }

 private:
  void serveCommand(const httplib::Request& vRequest, httplib::Response& vResponse,
                    const httplib::ContentReader& vReader);
  void serveMedia(const httplib::Request& vRequest, httplib::Response& vResponse);

  ServiceSettings mSettings;
  std::unique_ptr<Store> mStore;
  std::unique_ptr<DigestVault> mVault;
  std::unique_ptr<Mailer> mMailer;
  std::unique_ptr<CourseService> mService;
  std::unique_ptr<MediaFiles> mMedia;
  httplib::Server mServer;
  int mListenSocket = -1;  // the last socket the server made for listening
};
