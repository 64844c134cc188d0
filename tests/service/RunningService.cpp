// Starts the service's host on a thread and stops it at the end of the test.
#include "RunningService.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

RunningService::RunningService(const std::string& vDatabase, std::size_t vMaxBodyBytes)
    : mNow(std::make_shared<std::atomic<std::int64_t>>(1700000000)) {
  std::filesystem::create_directories(media());
  mSettings.port = 0;
  mSettings.dataDir = mFolder.path() / "data";
  mSettings.mediaDir = media();
  mSettings.database = vDatabase;
  mSettings.maxBodyBytes = vMaxBodyBytes;
  mSettings.threads = 8;
  mSettings.finish();
  auto now = mNow;
  mHost = std::make_unique<ServiceHost>(mSettings, [now] { return now->load(); });
  // The clock moves on from the start, so that requests may carry times before "now".
  mNow->store(1700001000);
  start();
}

void RunningService::restart() {
  mHost->stop();
  mThread.join();
  mHost.reset();
  auto now = mNow;
  mHost = std::make_unique<ServiceHost>(mSettings, [now] { return now->load(); });
  start();
}

void RunningService::start() {
  mPort = mHost->bind();
  if (mPort <= 0) throw std::runtime_error("the service could not bind a port");
  mThread = std::thread([this] { mHost->run(); });
  // stop() only reaches a server that has started listening; a bounded wait for that.
  for (int i = 0; i < 5000 && !mHost->isRunning(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (!mHost->isRunning()) throw std::runtime_error("the service did not start");
}

RunningService::~RunningService() {
  mHost->stop();
  mThread.join();
}

std::function<std::int64_t()> RunningService::clock() const {
  auto now = mNow;
  return [now] { return now->fetch_add(1) + 1; };
}

std::vector<std::string> RunningService::mails() {
  mHost->mailer().waitIdle();
  std::vector<std::filesystem::path> files;
  if (std::filesystem::exists(mSettings.outbox))
    for (const auto& e : std::filesystem::directory_iterator(mSettings.outbox))
      if (e.path().extension() == ".eml") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::vector<std::string> out;
  for (const auto& f : files) {
    std::ifstream in(f);
    std::stringstream text;
    text << in.rdbuf();
    out.push_back(text.str());
  }
  return out;
}
