// One running ovan-service: the store, the key, the mailer, the commands, the workers that run
// them and the HTTP server with its endpoint "/webService/default/index" and the media under
// "/ovanmedia/". The program and the tests start it the same way.
#pragma once

#include "CourseService.h"
#include "DigestVault.h"
#include "HttpServer.h"
#include "Mailer.h"
#include "MediaFiles.h"
#include "ParentPages.h"
#include "ServiceSettings.h"
#include "Store.h"
#include "WorkerPool.h"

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
  bool isRunning() const { return mServer && mServer->isRunning(); }

  Store& store() { return *mStore; }
  Mailer& mailer() { return *mMailer; }

 private:
  // On a loop: the checks of the body, then the command on a worker.
  void serve(HttpRequest&& vRequest, HttpServer::Reply vReply);
  void serveCommand(HttpRequest&& vRequest, HttpServer::Reply vReply);
  HttpAnswer serveMedia(const HttpRequest& vRequest, const std::string& vPath);

  ServiceSettings mSettings;
  std::unique_ptr<Store> mStore;
  std::unique_ptr<DigestVault> mVault;
  std::unique_ptr<Mailer> mMailer;
  std::unique_ptr<CourseService> mService;
  std::unique_ptr<MediaFiles> mMedia;
  std::unique_ptr<ParentPages> mParents;
  std::unique_ptr<WorkerPool> mWorkers;
  std::unique_ptr<HttpServer> mServer;
};
