// A tiny SMTP server on a free loopback port for the mail tests: it takes a given number of
// sessions, keeps the envelope and message of each, and can refuse every recipient.
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FakeSmtpServer {
 public:
  struct Mail {
    std::string from;  // the MAIL FROM line's address part
    std::string to;    // the RCPT TO line's address part
    std::string message;
  };

  // vSessions: how many connections it serves before it stops listening. vRefuseRecipients:
  // RCPT is answered 550.
  explicit FakeSmtpServer(int vSessions, bool vRefuseRecipients = false);
  ~FakeSmtpServer();
  FakeSmtpServer(const FakeSmtpServer&) = delete;
  FakeSmtpServer& operator=(const FakeSmtpServer&) = delete;

  std::string url() const { return "smtp://127.0.0.1:" + std::to_string(mPort); }
  // Waits (bounded) until every session has ended; answers the mails taken.
  std::vector<Mail> mails();

 private:
  void serve(int vSessions);
  void session(int vSocket);

  bool mRefuse;
  int mListener = -1;
  int mPort = 0;
  std::vector<Mail> mMails;
  std::mutex mMutex;
  std::thread mThread;
};
