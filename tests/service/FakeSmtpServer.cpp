// Plain SMTP over one blocking socket per session, line by line; no extensions offered.
#include "FakeSmtpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace {

// A session that does not move on for this long ends, so that a test never hangs on it.
constexpr int kPatienceMs = 30000;

// Reads one line (without its CRLF); false when the peer is gone or silent too long.
bool readLine(int vSocket, std::string& vBuffer, std::string& vLine) {
  // Bytes after the first CRLF stay in vBuffer for the next call, so a client that writes several
  // lines at once loses none of them.
  for (;;) {
    auto end = vBuffer.find("\r\n");
    if (end != std::string::npos) {
      vLine = vBuffer.substr(0, end);
      vBuffer.erase(0, end + 2);
      return true;
    }
    pollfd p{vSocket, POLLIN, 0};
    // The limit holds for each wait, not for the whole line; a timeout (0) and an error (-1) both
    // end the session.
    if (poll(&p, 1, kPatienceMs) <= 0) return false;
    char chunk[4096];
    ssize_t n = recv(vSocket, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    vBuffer.append(chunk, static_cast<std::size_t>(n));
  }
}

void say(int vSocket, const std::string& vLine) {
  std::string text = vLine + "\r\n";
  (void)send(vSocket, text.data(), text.size(), MSG_NOSIGNAL);
}

std::string addressOf(const std::string& vLine) {
  auto a = vLine.find('<');
  auto b = vLine.find('>', a);
  return a == std::string::npos || b == std::string::npos ? "" : vLine.substr(a + 1, b - a - 1);
}

}  // namespace

FakeSmtpServer::FakeSmtpServer(int vSessions, bool vRefuseRecipients) : mRefuse(vRefuseRecipients) {
  mListener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  // The port in the address is still 0, so bind takes a free one and getsockname, which must come
  // last, writes it back into the address.
  if (mListener < 0 || bind(mListener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      listen(mListener, 4) != 0 || getsockname(mListener, reinterpret_cast<sockaddr*>(&a), &len))
    throw std::runtime_error("the SMTP server could not listen");
  mPort = ntohs(a.sin_port);
  // The thread starts last because serve needs the listening socket.
  mThread = std::thread([this, vSessions] { serve(vSessions); });
}

FakeSmtpServer::~FakeSmtpServer() {
  // The join comes before the close, so that serve never polls a descriptor that is already
  // closed.
  if (mThread.joinable()) mThread.join();
  close(mListener);
}

std::vector<FakeSmtpServer::Mail> FakeSmtpServer::mails() {
  if (mThread.joinable()) mThread.join();
  std::lock_guard lock(mMutex);
  return mMails;
}

// Sessions run one after another; a second client waits in the listen queue meanwhile. If no
// client comes in time, the remaining sessions are given up.
void FakeSmtpServer::serve(int vSessions) {
  for (int i = 0; i < vSessions; ++i) {
    pollfd p{mListener, POLLIN, 0};
    if (poll(&p, 1, kPatienceMs) <= 0) return;
    int s = accept4(mListener, nullptr, nullptr, SOCK_CLOEXEC);
    if (s < 0) return;
    session(s);
    close(s);
  }
}

void FakeSmtpServer::session(int vSocket) {
  std::string buffer, line;
  Mail mail;
  say(vSocket, "220 fake SMTP ready");
  while (readLine(vSocket, buffer, line)) {
    // Four letters in upper case are enough to tell the commands apart, and "mail from:" works
    // too; a shorter line simply gives a shorter verb.
    std::string verb = line.substr(0, 4);
    for (char& c : verb) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (verb == "EHLO" || verb == "HELO") {
      say(vSocket, "250 fake");
    } else if (verb == "MAIL") {
      mail.from = addressOf(line);
      say(vSocket, "250 OK");
    } else if (verb == "RCPT") {
      mail.to = addressOf(line);
      say(vSocket, mRefuse ? "550 no such mailbox" : "250 OK");
    } else if (verb == "DATA") {
      say(vSocket, "354 go on");
      // The text ends at a line with a single dot. readLine strips each CRLF, so it is put back
      // here.
      std::string message;
      while (readLine(vSocket, buffer, line) && line != ".") message += line + "\r\n";
      mail.message = message;
      {
        std::lock_guard lock(mMutex);
        mMails.push_back(mail);
      }
      say(vSocket, "250 taken");
    } else if (verb == "QUIT") {
      say(vSocket, "221 bye");
      return;
    } else {
      say(vSocket, "502 not here");
    }
  }
}
