// One level-media download as the player makes it: the runtime on the real clock, its libcurl
// backend and the loop's turns (wait on the network at most 10 ms, then a pass), into private
// storage. Prints the bytes, the seconds, the rate and how far the resident memory grew.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "Clock.h"
#include "CurlHttp.h"
#include "Runtime.h"
#include "cObject.h"

namespace {

// Resident memory in kB, from the kernel's own count.
long residentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

struct Listener : cObject {
  bool done = false;
  bool failed = false;
  double bytes = 0;
  bool fOnSignal(cObject*, const std::string& vSignal, const Value& vData) override {
    if (vSignal == "Downloaded") {
      done = true;
      bytes = vData.asNumber();
    } else if (vSignal == "Downloaded-ERROR") {
      done = failed = true;
      std::cerr << "download failed: " << (vData.isText() ? vData.asText() : "") << "\n";
    }
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: download_bench URL STORAGE NAME\n";
    return 2;
  }
  Settings settings;
  settings.set("storage", argv[2]);
  Runtime& rt = Runtime::get();
  rt.start(settings, std::make_unique<RealClock>());
  auto http = std::make_unique<CurlHttp>();
  CurlHttp* curl = http.get();
  rt.setHttp(std::move(http));
  Listener listener;
  const long before = residentKb();
  long peak = before;
  const auto start = std::chrono::steady_clock::now();
  cSys::fStartURLLoader(&listener, "Downloading", "Downloaded", argv[1], true, argv[3], {});
  while (!listener.done) {
    curl->wait(10);
    rt.pass();
    peak = std::max(peak, residentKb());
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rt.setHttp(nullptr);
  rt.stop();
  if (listener.failed) return 1;
  std::printf("bytes %.0f seconds %.3f rate_mb_s %.1f rss_growth_kb %ld\n", listener.bytes, seconds,
              listener.bytes / seconds / 1e6, peak - before);
  return 0;
}
