// A loopback connection to the service that a test drives byte by byte: for clients that stay
// idle, send their request a line at a time, or never finish it.
#pragma once

#include <chrono>
#include <string>

class RawConnection {
 public:
  // Throws std::runtime_error when the connection cannot be made.
  explicit RawConnection(int vPort, const std::string& vSource = "127.0.0.1");
  ~RawConnection();
  RawConnection(RawConnection&& vOther) noexcept;
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;
  RawConnection& operator=(RawConnection&&) = delete;

  // False when the service has closed the connection.
  bool send(const std::string& vText);
  // One whole answer (head, and body by its Content-Length), waiting at most vWait; empty when
  // none came whole.
  std::string answer(std::chrono::milliseconds vWait);
  // Waits at most vWait for the service to close the connection; true when it did. What the
  // service sends meanwhile is dropped.
  bool closedWithin(std::chrono::milliseconds vWait);

  // A request for a media file that is not there: answered 404 at once, the connection kept.
  static std::string smallRequest();

 private:
  int mFd = -1;
  std::string mReceived;
};
