// A connection's turn: wait until readable, read, parse, hand over, send, and again.
#include "HttpConnection.h"

#include <boost/asio/dispatch.hpp>
#include <boost/beast/http/error.hpp>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {

const char* reason(int vStatus) {
  switch (vStatus) {
    case 200:
      return "OK";
    case 206:
      return "Partial Content";
    case 303:
      return "See Other";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 413:
      return "Payload Too Large";
    case 416:
      return "Range Not Satisfiable";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    default:
      return "Unknown";
  }
}

// How far past the cap a refused body is still read, as a multiple of the cap: closing a
// connection whose body is still coming makes the client's system reset it, and the client would
// never see the 413.
constexpr std::size_t kDrainFactor = 4;

}  // namespace

HttpConnection::HttpConnection(HttpServer& vServer, HttpServer::Loop& vLoop,
                               boost::asio::ip::tcp::socket vSocket, std::string vAddress)
    : mServer(vServer), mLoop(vLoop), mSocket(std::move(vSocket)), mAddress(std::move(vAddress)) {
  // The set holds a bare pointer and does not keep the connection alive; the shared pointers
  // captured by the waits and the answer callbacks do.
  std::lock_guard lock(mLoop.connectionsLock);
  mLoop.connections.insert(this);
}

HttpConnection::~HttpConnection() {
  if (mFile >= 0) ::close(mFile);
  mServer.connectionClosed(mLoop, this, mAddress);
}

// Separate from the constructor because the waits call shared_from_this, which needs a shared_ptr
// to own the object already.
void HttpConnection::start() {
  boost::system::error_code ignored;
  // recv and send are called on the bare socket, and without this they could block the whole loop
  // instead of failing with EAGAIN.
  mSocket.non_blocking(true, ignored);
  mSocket.set_option(boost::asio::ip::tcp::no_delay(true), ignored);
  nextRequest();
}

void HttpConnection::sweep(Clock::time_point vNow) {
  // While the state is Working, a worker may be composing or sending on this socket, so the sweep
  // leaves it alone however long the command takes.
  if (mState == State::Closed || mState == State::Working) return;
  // An idle connection's time is read at each sweep, so that all of them grow shorter as soon as
  // many connections are open.
  auto deadline = mState == State::Idle ? mIdleSince + mServer.idleTime() : mDeadline;
  if (vNow >= deadline || (mLoop.stopping && mState != State::Sending)) close();
}

void HttpConnection::nextRequest() {
  // With a cap of 1,000,000 bytes, a body of 3,000,000 is read to its end and dropped, while one
  // past 4,000,000 makes the parser stop with body_limit.
  mParser.emplace(mServer.limits().maxBodyBytes, mServer.limits().maxBodyBytes * kDrainFactor);
  mContinueSent = false;
  mHeadRequest = false;
  if (mLoop.stopping) {
    close();
    return;
  }
  if (!mPending.empty()) {
    // A request that came behind the last one is read at once.
    mState = State::Receiving;
    mDeadline = Clock::now() + mServer.limits().requestTime;
    std::string pending;
    // The bytes are moved out first, since consume appends what it does not use to mPending while
    // it still reads from vData.
    pending.swap(mPending);
    consume(pending.data(), pending.size());
    return;
  }
  mState = State::Idle;
  mIdleSince = Clock::now();
  waitReadable();
}

void HttpConnection::waitReadable() {
  // Waiting for readiness takes no buffer, so an idle connection holds none. The captured pointer
  // keeps the connection alive until the wait ends.
  mSocket.async_wait(boost::asio::socket_base::wait_read,
                     [self = shared_from_this()](const boost::system::error_code& vError) {
                       if (vError || self->mState == State::Closed) return;
                       self->onReadable();
                     });
}

void HttpConnection::onReadable() {
  std::vector<char>& buffer = mLoop.buffer;
  ssize_t got = ::recv(mSocket.native_handle(), buffer.data(), buffer.size(), 0);
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
    waitReadable();
    return;
  }
  if (got <= 0) {
    close();
    return;
  }
  if (mState == State::Idle) {
    // The time for the whole request runs from its first byte.
    mState = State::Receiving;
    mDeadline = Clock::now() + mServer.limits().requestTime;
  }
  // The buffer belongs to the loop, not to this connection, so whatever the parser leaves must be
  // copied to mPending before this turn ends. Bytes left from an earlier read, such as half a
  // head, go in front of the new ones.
  if (mPending.empty()) {
    consume(buffer.data(), static_cast<std::size_t>(got));
  } else {
    mPending.append(buffer.data(), static_cast<std::size_t>(got));
    std::string pending;
    pending.swap(mPending);
    consume(pending.data(), pending.size());
  }
}

void HttpConnection::consume(const char* vData, std::size_t vLength) {
  std::size_t at = 0;
  while (at < vLength && !mParser->is_done()) {
    boost::beast::error_code error;
    std::size_t used = mParser->put(boost::asio::const_buffer(vData + at, vLength - at), error);
    at += used;
    // An unfinished head is no error: its bytes go to mPending below and are offered again
    // together with the next ones.
    if (error == boost::beast::http::error::need_more) break;
    if (error == boost::beast::http::error::body_limit) {
      // The rest of the body stays unread, so where a next request would begin is unknown and the
      // connection cannot be reused.
      mCloseAfter = true;
      refuse(413, "");
      return;
    }
    if (error) {
      mCloseAfter = true;
      refuse(400, "Bad Request\n");
      return;
    }
    if (mParser->is_header_done() && mParser->expectsContinue() && !mContinueSent &&
        !mParser->is_done()) {
      // The client waits for this line before it sends the body; it is small enough to go out
      // on a socket that has just been read from.
      mContinueSent = true;
      static constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
      ::send(mSocket.native_handle(), kContinue, sizeof kContinue - 1, MSG_NOSIGNAL);
    }
    if (used == 0) break;
  }
  // Kept before dispatch, because the handler may answer at once on this thread, and nextRequest
  // then looks in mPending for the request behind.
  if (at < vLength) mPending.append(vData + at, vLength - at);
  if (mParser->is_done()) {
    // Nothing here may touch the parser after this call: an answer given at once can already have
    // replaced it through nextRequest.
    dispatch();
    return;
  }
  waitReadable();
}

void HttpConnection::dispatch() {
  mState = State::Working;
  ++mRequests;
  mKeepAlive = mParser->keep_alive() && !mLoop.stopping && !mServer.draining();
  HttpRequest request = std::move(mParser->request());
  mHeadRequest = request.method == "HEAD";
  request.remoteAddress = mAddress;
  mServer.handler()(std::move(request), [self = shared_from_this()](HttpAnswer vAnswer) {
    self->answered(std::move(vAnswer));
  });
}

void HttpConnection::answered(HttpAnswer vAnswer) {
  if (mLoop.context.get_executor().running_in_this_thread()) {
    answer(std::move(vAnswer));
    return;
  }
  if (!compose(vAnswer)) return;
  // The state stays Working until the posted step runs, so the sweep keeps away while this thread
  // uses the socket. The step is posted even when everything has gone out, since reading the next
  // request uses the loop's buffer.
  bool whole = sendHere();
  boost::asio::post(mLoop.context, [self = shared_from_this(), whole] {
    if (whole)
      self->sent();
    else
      self->startSending();
  });
}

bool HttpConnection::sendHere() {
  // A file goes out in pieces from the loop.
  if (mFile >= 0) return false;
  ssize_t put = ::send(mSocket.native_handle(), mOut.data(), mOut.size(), MSG_NOSIGNAL);
  // A failed send leaves mOutSent at 0, and the loop's own send then meets the error or waits. If
  // 20,000 of 50,000 bytes went out, the loop goes on from byte 20,000.
  if (put > 0) mOutSent = static_cast<std::size_t>(put);
  return mOutSent == mOut.size();
}

void HttpConnection::refuse(int vStatus, const char* vText) {
  mState = State::Working;
  mKeepAlive = false;
  HttpAnswer a;
  a.status = vStatus;
  a.close = true;
  if (vStatus == 413) {
    // The handler words the refusal as the service's own answer.
    HttpRequest request = std::move(mParser->request());
    request.tooLarge = true;
    request.remoteAddress = mAddress;
    mServer.handler()(std::move(request), [self = shared_from_this()](HttpAnswer vAnswer) {
      vAnswer.close = true;
      self->answered(std::move(vAnswer));
    });
    return;
  }
  a.contentType = "text/plain";
  a.body = vText;
  answer(std::move(a));
}

void HttpConnection::answer(HttpAnswer vAnswer) {
  if (compose(vAnswer)) startSending();
}

bool HttpConnection::compose(HttpAnswer& vAnswer) {
  if (mState == State::Closed) {
    // The answer owns its open file until mFile takes it, so the descriptor would leak if it were
    // not closed here.
    if (vAnswer.file >= 0) ::close(vAnswer.file);
    return false;
  }
  // mRequests already counts this request, so with a limit of 100 the hundredth answer carries
  // Connection: close.
  bool last = !mKeepAlive || vAnswer.close || mCloseAfter ||
              mRequests >= mServer.limits().requestsPerConnection;
  mCloseAfter = last;
  std::uint64_t length = vAnswer.file >= 0 ? vAnswer.fileLength : vAnswer.body.size();
  mOut.clear();
  mOut.reserve(160 + vAnswer.body.size());
  mOut += "HTTP/1.1 ";
  mOut += std::to_string(vAnswer.status);
  mOut += ' ';
  mOut += reason(vAnswer.status);
  mOut += "\r\n";
  if (!vAnswer.contentType.empty()) {
    mOut += "Content-Type: ";
    mOut += vAnswer.contentType;
    mOut += "\r\n";
  }
  for (const auto& [name, value] : vAnswer.headers) {
    mOut += name;
    mOut += ": ";
    mOut += value;
    mOut += "\r\n";
  }
  mOut += "Content-Length: ";
  mOut += std::to_string(length);
  mOut += last ? "\r\nConnection: close\r\n\r\n" : "\r\nConnection: keep-alive\r\n\r\n";
  // An answer to HEAD states the length the body would have but sends none of it.
  if (!mHeadRequest) mOut += vAnswer.body;
  mOutSent = 0;
  if (vAnswer.file >= 0) {
    if (mHeadRequest) {
      ::close(vAnswer.file);
    } else {
      mFile = vAnswer.file;
      mFileNext = vAnswer.fileOffset;
      mFileLeft = vAnswer.fileLength;
    }
  }
  return true;
}

void HttpConnection::startSending() {
  mState = State::Sending;
  mDeadline = Clock::now() + mServer.limits().requestTime;
  send();
}

void HttpConnection::send() {
  for (;;) {
    // The head goes out first, then the file through the same buffer: 150,000 bytes are read as
    // 65,536, 65,536 and 18,928.
    if (mOutSent == mOut.size()) {
      if (mFile < 0 || mFileLeft == 0) {
        sent();
        return;
      }
      // Media files go out in pieces, each read when the last has left.
      mOut.resize(static_cast<std::size_t>(std::min<std::uint64_t>(mFileLeft, 64 * 1024)));
      ssize_t got = ::pread(mFile, mOut.data(), mOut.size(), static_cast<off_t>(mFileNext));
      // The file is shorter than the Content-Length already sent, or cannot be read; with the head
      // gone, closing is what tells the client.
      if (got <= 0) {
        close();
        return;
      }
      mOut.resize(static_cast<std::size_t>(got));
      mOutSent = 0;
      mFileNext += static_cast<std::uint64_t>(got);
      mFileLeft -= static_cast<std::uint64_t>(got);
    }
    ssize_t put = ::send(mSocket.native_handle(), mOut.data() + mOutSent, mOut.size() - mOutSent,
                         MSG_NOSIGNAL);
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      mSocket.async_wait(boost::asio::socket_base::wait_write,
                         [self = shared_from_this()](const boost::system::error_code& vError) {
                           if (vError || self->mState == State::Closed) return;
                           self->send();
                         });
      return;
    }
    if (put < 0) {
      close();
      return;
    }
    mOutSent += static_cast<std::size_t>(put);
  }
}

void HttpConnection::sent() {
  if (mFile >= 0) {
    ::close(mFile);
    // Cleared so that the destructor does not close the number again, which may by then belong to
    // another file.
    mFile = -1;
  }
  // A large answer's buffer is not kept for the connection's idle time.
  if (mOut.capacity() > 16 * 1024) std::string().swap(mOut);
  if (mCloseAfter) {
    close();
    return;
  }
  nextRequest();
}

void HttpConnection::close() {
  if (mState == State::Closed) return;
  // Set first, so that waits cancelled by the close find the connection Closed and do nothing. A
  // media file still open is left to the destructor, which runs once the last callback lets go.
  mState = State::Closed;
  boost::system::error_code ignored;
  mSocket.shutdown(boost::asio::socket_base::shutdown_both, ignored);
  mSocket.close(ignored);
}
