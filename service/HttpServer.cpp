// The loops, the acceptor that deals connections out to the least busy, the connection counts
// and the sweep that holds each connection to its deadline.
#include "HttpServer.h"

#include "HttpConnection.h"

#include <sched.h>
#include <boost/asio/post.hpp>

#include <algorithm>
#include <system_error>

namespace {

// How often a loop looks for connections past their deadline: a fraction of the shortest limit,
// so that a deadline is kept to within an eighth of it.
std::chrono::milliseconds sweepPeriod(const HttpServer::Limits& vLimits) {
  auto shortest = std::min(vLimits.requestTime, vLimits.keepAliveTime / 10);
  return std::clamp(shortest / 8, std::chrono::milliseconds(1), std::chrono::milliseconds(250));
}

void sweepLoop(HttpServer::Loop& vLoop, std::shared_ptr<boost::asio::steady_timer> vTimer,
               std::chrono::milliseconds vPeriod) {
  vTimer->expires_after(vPeriod);
  vTimer->async_wait([&vLoop, vTimer, vPeriod](const boost::system::error_code& vError) {
    if (vError) return;
    auto now = HttpConnection::Clock::now();
    // A sweep may close connections, which leave the set as they go.
    auto connections = vLoop.openConnections();
    for (auto& c : connections) c->sweep(now);
    connections.clear();
    if (vLoop.stopping && vLoop.openConnections().empty()) return;
    sweepLoop(vLoop, vTimer, vPeriod);
  });
}

}  // namespace

HttpServer::HttpServer(Limits vLimits, Handler vHandler)
    : mLimits(vLimits),
      mHandler(std::move(vHandler)),
      mLoops([&] {
        std::vector<std::unique_ptr<Loop>> loops;
        for (std::size_t i = 0; i < std::max<std::size_t>(1, vLimits.loops); ++i)
          loops.push_back(std::make_unique<Loop>());
        return loops;
      }()),
      mAcceptor(mLoops[0]->context),
      mAcceptPause(mLoops[0]->context) {
  for (auto& loop : mLoops) loop->guard.emplace(loop->context.get_executor());
}

HttpServer::~HttpServer() {
  stop();
}

int HttpServer::bind(const std::string& vHost, int vPort) {
  using boost::asio::ip::tcp;
  boost::system::error_code error;
  auto address = boost::asio::ip::make_address(vHost, error);
  if (error) throw std::system_error(EINVAL, std::generic_category(), "not an address");
  tcp::endpoint endpoint(address, static_cast<unsigned short>(vPort));
  mAcceptor.open(endpoint.protocol(), error);
  // SO_REUSEADDR alone lets a restarted service bind while the old connections linger, and still
  // fails when another program listens on the port; SO_REUSEPORT would let a second service
  // share the port and take half of its connections.
  if (!error) mAcceptor.set_option(tcp::acceptor::reuse_address(true), error);
  if (!error) mAcceptor.bind(endpoint, error);
  if (!error) mAcceptor.listen(mLimits.backlog, error);
  if (error) {
    mAcceptor.close();
    throw std::system_error(error.value(), std::generic_category());
  }
  mAcceptor.non_blocking(true, error);
  return mAcceptor.local_endpoint().port();
}

void HttpServer::run() {
  if (mStopped.load()) return;
  for (auto& loop : mLoops) {
    auto timer = std::make_shared<boost::asio::steady_timer>(loop->context);
    Loop* l = loop.get();
    auto period = sweepPeriod(mLimits);
    boost::asio::post(loop->context, [l, timer, period] { sweepLoop(*l, timer, period); });
  }
  boost::asio::post(mLoops[0]->context, [this] { accept(); });
  std::vector<std::thread> threads;
  auto spin = mLimits.spinTime;
  for (std::size_t i = 1; i < mLoops.size(); ++i)
    threads.emplace_back([loop = mLoops[i].get(), spin] { runLoop(*loop, spin); });
  mRunning = true;
  runLoop(*mLoops[0], spin);
  for (auto& t : threads) t.join();
  mRunning = false;
}

// A loop that has just had work looks for more for a moment before it sleeps: under load the next
// request comes within microseconds, and a sleeping loop costs a wake-up, paid for by the
// client's send on this machine's loopback and by the loop's own switch back in. A loop with
// nothing to do for that long sleeps; while it looks, any other thread of the core goes first.
void HttpServer::runLoop(Loop& vLoop, std::chrono::microseconds vSpin) {
  if (vSpin.count() <= 0) {
    vLoop.context.run();
    return;
  }
  using Clock = std::chrono::steady_clock;
  auto lastWork = Clock::now();
  for (;;) {
    if (vLoop.context.poll() > 0) {
      lastWork = Clock::now();
      continue;
    }
    if (vLoop.context.stopped()) return;
    if (Clock::now() - lastWork < vSpin) {
      sched_yield();
      continue;
    }
    if (vLoop.context.run_one() == 0) return;
    lastWork = Clock::now();
  }
}

void HttpServer::stop() {
  if (mStopped.exchange(true)) return;
  boost::asio::post(mLoops[0]->context, [this] {
    boost::system::error_code ignored;
    mAcceptor.close(ignored);
    mAcceptPause.cancel();
  });
  for (auto& loop : mLoops)
    boost::asio::post(loop->context, [this, l = loop.get()] { stopLoop(*l); });
}

void HttpServer::stopLoop(Loop& vLoop) {
  vLoop.stopping = true;
  auto connections = vLoop.openConnections();
  auto now = HttpConnection::Clock::now();
  for (auto& c : connections) c->sweep(now);
  connections.clear();
  // The loop ends once its last connection has sent its answer.
  vLoop.guard.reset();
}

std::chrono::milliseconds HttpServer::idleTime() const {
  return mOpen.load(std::memory_order_relaxed) > mLimits.maxConnections / 2
             ? std::max(mLimits.keepAliveTime / 10, std::chrono::milliseconds(1))
             : mLimits.keepAliveTime;
}

void HttpServer::accept() {
  // The next connection goes to the loop with the fewest, taken in turn when several have as
  // few: clients come and go at their own pace, and a loop dealt more than its share in turn
  // keeps the others' cores idle while its own clients wait.
  std::size_t chosen = mNextLoop;
  for (std::size_t i = 1; i < mLoops.size(); ++i) {
    std::size_t at = (mNextLoop + i) % mLoops.size();
    if (mLoops[at]->dealt.load(std::memory_order_relaxed) <
        mLoops[chosen]->dealt.load(std::memory_order_relaxed))
      chosen = at;
  }
  Loop& loop = *mLoops[chosen];
  mNextLoop = (chosen + 1) % mLoops.size();
  mAcceptor.async_accept(
      loop.context, mPeer,
      [this, &loop](const boost::system::error_code& vError, boost::asio::ip::tcp::socket vSocket) {
        onAccepted(vError, std::move(vSocket), loop);
      });
}

void HttpServer::onAccepted(const boost::system::error_code& vError,
                            boost::asio::ip::tcp::socket vSocket, Loop& vLoop) {
  if (vError == boost::asio::error::operation_aborted || !mAcceptor.is_open()) return;
  if (vError) {
    // Out of descriptors, say: trying again at once would spin; the backlog holds the clients.
    mAcceptPause.expires_after(std::chrono::milliseconds(20));
    mAcceptPause.async_wait([this](const boost::system::error_code& vPaused) {
      if (!vPaused && mAcceptor.is_open()) accept();
    });
    return;
  }
  auto address = mPeer.address();
  if (address.is_v6() && address.to_v6().is_v4_mapped())
    address = boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6());
  std::string text = address.to_string();
  bool admitted = false;
  if (mOpen.load() < mLimits.maxConnections) {
    std::lock_guard lock(mAddressMutex);
    std::size_t& count = mPerAddress[text];
    if (count < mLimits.connectionsPerAddress || (mLimits.unlimited && mLimits.unlimited(text))) {
      ++count;
      ++mOpen;
      admitted = true;
    } else if (count == 0) {
      mPerAddress.erase(text);
    }
  }
  // A connection over a limit is closed at once (the socket goes with this scope).
  if (admitted) {
    ++vLoop.dealt;
    boost::asio::post(vLoop.context, [this, &vLoop, socket = std::move(vSocket),
                                      text = std::move(text)]() mutable {
      auto connection =
          std::make_shared<HttpConnection>(*this, vLoop, std::move(socket), std::move(text));
      connection->start();
    });
  }
  accept();
}

std::vector<std::shared_ptr<HttpConnection>> HttpServer::Loop::openConnections() {
  std::vector<std::shared_ptr<HttpConnection>> out;
  std::lock_guard lock(connectionsLock);
  out.reserve(connections.size());
  // A connection whose last owner is letting it go is still in the set until its destructor
  // takes it out; it is not swept.
  for (HttpConnection* c : connections)
    if (auto held = c->weak_from_this().lock()) out.push_back(std::move(held));
  return out;
}

void HttpServer::connectionClosed(Loop& vLoop, HttpConnection* vConnection,
                                  const std::string& vAddress) {
  {
    std::lock_guard lock(vLoop.connectionsLock);
    vLoop.connections.erase(vConnection);
  }
  --vLoop.dealt;
  {
    std::lock_guard lock(mAddressMutex);
    auto it = mPerAddress.find(vAddress);
    if (it != mPerAddress.end() && --it->second == 0) mPerAddress.erase(it);
  }
  --mOpen;
}
