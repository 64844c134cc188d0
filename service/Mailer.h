// Sends the service's e-mails (temporary passwords, sign-up notices) off the request threads, so
// that an answer takes the same time whether or not a mail goes out. Through SMTP when a server
// is configured, otherwise as a file in the outbox folder.
#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class Mailer {
 public:
  struct Config {
    std::string smtpUrl;  // "smtp://host:25" or "smtps://host:465"; empty: the outbox
    std::string smtpUser;
    std::string smtpPassword;
    std::string from = "ovan-service@localhost";
    std::filesystem::path outbox;
  };

  explicit Mailer(Config vConfig);
  ~Mailer();
  Mailer(const Mailer&) = delete;
  Mailer& operator=(const Mailer&) = delete;

  void send(const std::string& vTo, const std::string& vSubject, const std::string& vBody);
  // Runs vWork on the mail thread, in turn with the mails, so that a request need not wait for
  // what a mail needs first (a temporary password written to the database); vWork may send.
  void later(std::function<void()> vWork);
  // Returns once every mail and work handed over so far has been delivered, done or has failed.
  void waitIdle();

 private:
  struct Mail {
    std::string to;
    std::string subject;
    std::string body;
  };
  void run();
  void deliver(const Mail& vMail);
  void writeToOutbox(const std::string& vMessage);
  void sendSmtp(const Mail& vMail, const std::string& vMessage);

  Config mConfig;
  std::deque<std::function<void()>> mQueue;
  bool mBusy = false;
  bool mStopping = false;
  std::mutex mMutex;
  std::condition_variable mWake;
  std::condition_variable mIdle;
  std::thread mWorker;
};
