// Mail delivery: libcurl's SMTP client, or RFC 5322 files written whole into the outbox.
#include "Mailer.h"

#include "Crypto.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <iostream>

namespace {

// Header values come from the service's own texts and a checked address; line breaks are dropped
// anyway so that no value can add a header.
std::string headerValue(const std::string& v) {
  std::string out;
  // "a\r\nBcc: b" comes out as "aBcc: b", still one header line.
  for (char c : v)
    if (c != '\r' && c != '\n') out.push_back(c);
  return out;
}

// The time is taken in UTC, which is why the offset can be the fixed text +0000.
std::string dateHeader() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &tm);
  return text;
}

struct UploadState {
  const std::string* text;
  std::size_t offset = 0;
};

// libcurl calls this again and again until it returns 0, which ends the upload. With a 100-byte
// message and room for 64, the calls return 64, 36 and 0.
std::size_t readUpload(char* vBuffer, std::size_t vSize, std::size_t vCount, void* vState) {
  auto* state = static_cast<UploadState*>(vState);
  std::size_t left = state->text->size() - state->offset;
  std::size_t n = std::min(left, vSize * vCount);
  std::memcpy(vBuffer, state->text->data() + state->offset, n);
  state->offset += n;
  return n;
}

}  // namespace

// The thread starts inside the initializer list. mWorker is declared last in the class, so the
// queue, the mutex and the condition variables exist before run() touches them; keep it last.
Mailer::Mailer(Config vConfig) : mConfig(std::move(vConfig)), mWorker([this] { run(); }) {}

// Blocks until run() has worked off the whole queue, so mails handed over before the end still get
// their attempt.
Mailer::~Mailer() {
  {
    std::lock_guard lock(mMutex);
    mStopping = true;
  }
  mWake.notify_all();
  mWorker.join();
}

void Mailer::send(const std::string& vTo, const std::string& vSubject, const std::string& vBody) {
  later([this, mail = Mail{vTo, vSubject, vBody}] { deliver(mail); });
}

void Mailer::later(std::function<void()> vWork) {
  {
    std::lock_guard lock(mMutex);
    mQueue.push_back(std::move(vWork));
  }
  mWake.notify_one();
}

// Must not be called from work on the mail thread: mBusy stays true while that work runs, so the
// wait would never end.
void Mailer::waitIdle() {
  std::unique_lock lock(mMutex);
  mIdle.wait(lock, [&] { return mQueue.empty() && !mBusy; });
}

void Mailer::run() {
  std::unique_lock lock(mMutex);
  for (;;) {
    mWake.wait(lock, [&] { return mStopping || !mQueue.empty(); });
    if (mQueue.empty()) return;  // stopping, and every mail handed over has gone out
    auto work = std::move(mQueue.front());
    // Taking the work out and setting mBusy happen under one lock, so waitIdle() cannot see an
    // empty queue and an idle worker while work is in hand.
    mQueue.pop_front();
    mBusy = true;
    // The work runs unlocked: it may call send(), which takes the same mutex, and requests must
    // not wait for a slow mail server.
    lock.unlock();
    // An exception that left the thread function would end the whole process.
    try {
      work();
    } catch (const std::exception& error) {
      // The work's texts name the failure, never a stored value or a password.
      std::cerr << "ovan-service: work for a mail failed: " << error.what() << "\n";
    }
    lock.lock();
    mBusy = false;
    // Work that sent a mail has already queued it by now, so a waiter is woken only after that
    // mail too.
    if (mQueue.empty()) mIdle.notify_all();
  }
}

// A failure ends here: the mail is logged as failed and not queued again, and the next one goes
// on.
void Mailer::deliver(const Mail& vMail) {
  std::string message = "Date: " + dateHeader() + "\r\nFrom: " + headerValue(mConfig.from) +
                        "\r\nTo: " + headerValue(vMail.to) +
                        "\r\nSubject: " + headerValue(vMail.subject) +
                        "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" +
                        vMail.body + "\r\n";
  try {
    if (mConfig.smtpUrl.empty())
      writeToOutbox(message);
    else
      sendSmtp(vMail, message);
  } catch (const std::exception& error) {
    // The message holds a password: only the failure is logged.
    std::cerr << "ovan-service: a mail could not be delivered: " << error.what() << "\n";
  }
}

void Mailer::writeToOutbox(const std::string& vMessage) {
  std::filesystem::create_directories(mConfig.outbox);
  std::filesystem::permissions(mConfig.outbox, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace);
  // The random part keeps mails of the same second apart.
  std::string name =
      std::to_string(std::time(nullptr)) + "-" + Crypto::toHex(Crypto::randomBytes(8));
  // Written under a temporary name and renamed, so that a reader never sees half a mail.
  auto partial = mConfig.outbox / ("." + name + ".part");
  // O_EXCL refuses a name that already exists, and mode 0600 leaves the mail readable by its owner
  // alone.
  int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("outbox: " + std::string(std::strerror(errno)));
  // A short write counts as a failure, and the bytes are synced before the rename gives the file
  // its final name.
  bool ok =
      ::write(fd, vMessage.data(), vMessage.size()) == static_cast<ssize_t>(vMessage.size()) &&
      ::fsync(fd) == 0;
  ::close(fd);
  if (!ok) {
    std::filesystem::remove(partial);
    throw std::runtime_error("outbox: the mail could not be written");
  }
  std::filesystem::rename(partial, mConfig.outbox / (name + ".eml"));
}

void Mailer::sendSmtp(const Mail& vMail, const std::string& vMessage) {
  CURL* curl = curl_easy_init();
  if (!curl) throw std::runtime_error("SMTP: libcurl could not start");
  // The state points at the caller's message, which is fine because curl_easy_perform returns only
  // when the transfer is over.
  UploadState state{&vMessage};
  curl_slist* recipients = curl_slist_append(nullptr, ("<" + vMail.to + ">").c_str());
  std::string from = "<" + mConfig.from + ">";
  curl_easy_setopt(curl, CURLOPT_URL, mConfig.smtpUrl.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
  curl_easy_setopt(curl, CURLOPT_READDATA, &state);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
  // Thirty seconds for the whole transfer, which also bounds how long one mail holds up those
  // behind it.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
  if (!mConfig.smtpUser.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, mConfig.smtpUser.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, mConfig.smtpPassword.c_str());
  }
  // The result is kept until the list and the handle are freed, so the throw below leaks neither.
  CURLcode rc = curl_easy_perform(curl);
  curl_slist_free_all(recipients);
  curl_easy_cleanup(curl);
  if (rc != CURLE_OK) throw std::runtime_error(std::string("SMTP: ") + curl_easy_strerror(rc));
}
