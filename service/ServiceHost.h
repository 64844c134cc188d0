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
#include "RequestLog.h"
#include "ServiceMetrics.h"
#include "ServiceSettings.h"
#include "Store.h"
#include "TrustedProxies.h"
#include "WorkerPool.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

class ServiceHost {
 public:
  explicit ServiceHost(const ServiceSettings& vSettings, CourseService::Clock vClock = {});
  ~ServiceHost();
  ServiceHost(const ServiceHost&) = delete;
  ServiceHost& operator=(const ServiceHost&) = delete;

  // Binds the listening socket; answers the port (the free one picked when the setting was 0).
  // Throws std::runtime_error naming the address when it cannot, as when the port is in use.
  int bind();
  // The port of the metrics listener, bound by bind(); -1 when there is none.
  int metricsPort() const { return mMetricsPort; }
  // Serves until stop(); returns false when serving could not start.
  bool run();
  // Safe from any thread: the server stops accepting, finishes the requests it has, and run()
  // returns.
  void stop();
  bool isRunning() const { return mServer && mServer->isRunning(); }
  // The first step of a clean stop: /readyz answers 503 and every answer closes its connection,
  // while the service still accepts and serves.
  void drain();
  // The database answers and the service is not draining.
  bool ready();

  // The event loops the settings ask for: one per core this process may run on when they leave
  // it open.
  static std::size_t loopCount(const ServiceSettings& vSettings);
  // The cores the process may run on.
  static std::size_t coreCount();

  Store& store() { return *mStore; }
  Mailer& mailer() { return *mMailer; }

 private:
  // On a loop: the checks of the body, then the command on a worker.
  void serve(HttpRequest&& vRequest, HttpServer::Reply vReply);
  void serveCommand(HttpRequest&& vRequest, HttpServer::Reply vReply, std::string vId,
                    std::chrono::steady_clock::time_point vStart);
  HttpAnswer serveMedia(const HttpRequest& vRequest, const std::string& vPath);
  // /healthz, /readyz and, on the metrics listener, /metrics; false for any other path.
  bool serveProbe(const std::string& vPath, bool vMetrics, HttpServer::Reply& vReply);
  std::string metricsText();
  // The request's id: the trusted proxy's, when it is a plain token, else one of our own.
  std::string requestId(const HttpRequest& vRequest, bool vFromProxy);
  // Counts and logs the request, then answers it.
  void finish(HttpServer::Reply& vReply, HttpAnswer vAnswer, const std::string& vId,
              std::size_t vKind, std::chrono::steady_clock::time_point vStart,
              const CourseService::Outcome& vOutcome);

  ServiceSettings mSettings;
  // A SQLite file's lock, held until the store is gone: before it, so that it goes after it.
  struct FileLock {
    int fd = -1;
    FileLock() = default;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();
  };
  FileLock mDatabaseLock;
  std::unique_ptr<Store> mStore;
  std::unique_ptr<DigestVault> mVault;
  std::unique_ptr<Mailer> mMailer;
  std::unique_ptr<CourseService> mService;
  std::unique_ptr<MediaFiles> mMedia;
  std::unique_ptr<ParentPages> mParents;
  std::unique_ptr<WorkerPool> mWorkers;
  std::unique_ptr<HttpServer> mServer;
  TrustedProxies mProxies;
  RequestLog mLog;
  ServiceMetrics mMetrics;
  std::unique_ptr<HttpServer> mMetricsServer;
  int mMetricsPort = -1;
  std::thread mMetricsThread;
  std::atomic<bool> mDraining{false};
  // Request ids of our own: a random start, so that the ids of several services differ, and a
  // count.
  std::uint64_t mIdBase = 0;
  std::atomic<std::uint64_t> mNextId{0};
};
