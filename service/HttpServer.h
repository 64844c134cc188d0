// The service's HTTP/1.1 server: a few event loops, each serving many connections without
// blocking, one acceptor that deals the connections out, and the limits that keep idle, slow
// and crowding clients from starving the others. What a request means is the handler's job.
#pragma once

#include "HttpMessage.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class HttpConnection;

class HttpServer {
 public:
  struct Limits {
    std::size_t loops = 1;
    std::size_t maxConnections = 10000;
    std::size_t connectionsPerAddress = 256;
    std::chrono::milliseconds requestTime{10000};
    std::chrono::milliseconds keepAliveTime{2000};
    std::size_t maxBodyBytes = 1 << 20;
    std::size_t requestsPerConnection = 100;
    int backlog = 1024;
    // How long a loop that has had work looks for more before it sleeps; zero: it sleeps at once.
    std::chrono::microseconds spinTime{0};
    // Sources that connectionsPerAddress does not hold: the proxies in front, which bring the
    // connections of many clients.
    std::function<bool(const std::string&)> unlimited;
  };
  // Answers one request; callable once, from any thread.
  using Reply = std::function<void(HttpAnswer)>;
  // Runs on a loop: it must not wait, and hands slow work on with the reply.
  using Handler = std::function<void(HttpRequest&&, Reply)>;

  // One event loop: its context, the connections it serves and a read buffer that they share,
  // since a connection reads only on its loop and keeps only the bytes of a request not yet
  // whole. A worker that answers a request may be the last owner of its connection, so the set
  // is locked; the rest is the loop's own.
  struct Loop {
    boost::asio::io_context context{1};
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> guard;
    std::mutex connectionsLock;
    std::unordered_set<HttpConnection*> connections;
    std::vector<char> buffer = std::vector<char>(64 * 1024);
    std::atomic<bool> stopping{false};
    // Connections dealt to this loop and not closed yet, those still on their way to it too.
    std::atomic<std::size_t> dealt{0};

    // The connections open now, held while the caller goes through them.
    std::vector<std::shared_ptr<HttpConnection>> openConnections();
  };

  HttpServer(Limits vLimits, Handler vHandler);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and listens (SO_REUSEADDR alone); answers the port. Throws std::system_error.
  int bind(const std::string& vHost, int vPort);
  // Serves until stop(): runs the loops, the first on the calling thread.
  void run();
  // Safe from any thread, also before run(): stops accepting, closes the connections that wait
  // for a request, lets the others finish their answer; then run() returns.
  void stop();
  bool isRunning() const { return mRunning.load(); }
  // While draining every answer closes its connection, so that the proxy in front keeps none
  // open to a service that is about to stop.
  void setDraining(bool vDraining) { mDraining = vDraining; }
  bool draining() const { return mDraining.load(std::memory_order_relaxed); }

  const Limits& limits() const { return mLimits; }
  const Handler& handler() const { return mHandler; }
  // The idle time for a connection now: shorter when more than half of the limit are open.
  std::chrono::milliseconds idleTime() const;
  // Called by a connection as it goes.
  void connectionClosed(Loop& vLoop, HttpConnection* vConnection, const std::string& vAddress);

 private:
  void accept();
  void onAccepted(const boost::system::error_code& vError, boost::asio::ip::tcp::socket vSocket,
                  Loop& vLoop);
  void stopLoop(Loop& vLoop);
  static void runLoop(Loop& vLoop, std::chrono::microseconds vSpin);

  Limits mLimits;
  Handler mHandler;
  std::vector<std::unique_ptr<Loop>> mLoops;
  std::size_t mNextLoop = 0;
  boost::asio::ip::tcp::acceptor mAcceptor;
  boost::asio::ip::tcp::endpoint mPeer;
  boost::asio::steady_timer mAcceptPause;
  std::atomic<std::size_t> mOpen{0};
  std::mutex mAddressMutex;
  std::unordered_map<std::string, std::size_t> mPerAddress;
  std::atomic<bool> mRunning{false};
  std::atomic<bool> mStopped{false};
  std::atomic<bool> mDraining{false};
};
