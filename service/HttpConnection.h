// One client connection on one event loop: reads each request with as few reads as it fits in,
// hands it to the handler, and sends the answer's head and body with one write. Nothing here
// blocks; the loop's sweep closes a connection past its deadline. A worker that answers sends
// the answer itself, so that it leaves without waiting for the loop's turn.
#pragma once

#include "HttpRequestParser.h"
#include "HttpServer.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  using Clock = std::chrono::steady_clock;

  HttpConnection(HttpServer& vServer, HttpServer::Loop& vLoop, boost::asio::ip::tcp::socket vSocket,
                 std::string vAddress);
  ~HttpConnection();
  HttpConnection(const HttpConnection&) = delete;
  HttpConnection& operator=(const HttpConnection&) = delete;

  void start();
  // The loop's sweep: closes the connection when it is past its deadline (or, while the server
  // stops, when it is not answering a request).
  void sweep(Clock::time_point vNow);

 private:
  enum class State { Idle, Receiving, Working, Sending, Closed };

  void waitReadable();
  void onReadable();
  // Feeds bytes to the parser; answers false when the connection closed meanwhile.
  void consume(const char* vData, std::size_t vLength);
  void dispatch();
  // Called with the handler's answer, on the loop or on the worker that ran the command.
  void answered(HttpAnswer vAnswer);
  void answer(HttpAnswer vAnswer);
  // Writes the head (and the body) into mOut and takes the file; false when the connection
  // closed meanwhile.
  bool compose(HttpAnswer& vAnswer);
  void startSending();
  // On the worker, while the connection is still Working and so the worker's alone: sends what
  // the socket takes at once; false when the loop has to send the rest.
  bool sendHere();
  void refuse(int vStatus, const char* vText);
  void send();
  void sent();
  void nextRequest();
  void close();

  HttpServer& mServer;
  HttpServer::Loop& mLoop;
  boost::asio::ip::tcp::socket mSocket;
  std::string mAddress;
  // Read by the loop's sweep while a worker answers.
  std::atomic<State> mState{State::Idle};
  Clock::time_point mDeadline;
  Clock::time_point mIdleSince;
  // The bytes received that the parser has not taken yet: a head not yet whole, or the start of
  // a request that came behind the one being answered.
  std::string mPending;
  std::optional<HttpRequestParser> mParser;
  bool mKeepAlive = true;
  bool mHeadRequest = false;
  bool mCloseAfter = false;
  bool mContinueSent = false;
  std::size_t mRequests = 0;
  std::string mOut;
  std::size_t mOutSent = 0;
  int mFile = -1;
  std::uint64_t mFileNext = 0;
  std::uint64_t mFileLeft = 0;
};
