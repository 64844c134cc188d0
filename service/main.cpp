// ovan-service: the course web service. Serves until SIGTERM or SIGINT, then drains: reports not
// ready for the grace period, stops accepting, finishes the requests it has and leaves.
#include "ServiceHost.h"
#include "ServiceSettings.h"

#include <pthread.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <thread>

int main(int argc, char** argv) {
  ServiceSettings settings;
  try {
    bool help = false;
    settings = ServiceSettings::load(std::vector<std::string>(argv + 1, argv + argc), help);
    if (help) {
      std::cout << ServiceSettings::usage();
      return 0;
    }
  } catch (const std::exception& error) {
    std::cerr << "ovan-service: " << error.what() << "\n" << ServiceSettings::usage();
    return 2;
  }

#ifdef __GLIBC__
  // Each request frees its buffers at the top of its thread's heap. With the default threshold
  // the heap gives those pages back to the kernel after nearly every request and takes them again
  // at the next, and each give-back flushes the TLB of every core the service runs on. A heap now
  // keeps up to 32 MB of free top; blocks of 4 MB or more still come from the kernel alone.
  mallopt(M_TRIM_THRESHOLD, 32 << 20);
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  // The number of heaps stays the library's (about one a thread): with fewer, the event loops
  // shared heaps with each other and with workers, and a loop waited on a heap's lock whenever
  // a thread holding it was preempted.
#endif

  // The signals are taken by one thread with sigwait, so that no worker is interrupted by them;
  // the mask is set before any thread starts, and every thread inherits it.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  try {
    ServiceHost host(settings);
    int port = host.bind();
    std::cout << "ovan-service listening on " << settings.host << ":" << port << std::endl;
    if (host.metricsPort() >= 0)
      std::cout << "ovan-service metrics on " << settings.metricsHost << ":" << host.metricsPort()
                << std::endl;
    std::atomic<bool> finished{false};
    std::mutex doneMutex;
    std::condition_variable done;
    std::thread waiter([&] {
      int signal = 0;
      sigwait(&stopSignals, &signal);
      if (finished) return;
      // Not ready first, so that the proxy sends the new requests elsewhere while this one
      // still serves; a second signal cuts the grace short.
      host.drain();
      std::cout << "ovan-service draining" << std::endl;
      auto grace = settings.drainTime;
      if (grace.count() > 0) {
        timespec wait{static_cast<time_t>(grace.count() / 1000),
                      static_cast<long>(grace.count() % 1000) * 1000000};
        sigtimedwait(&stopSignals, nullptr, &wait);
      }
      host.stop();
      // The requests in flight have their time to finish and no more: a database that hangs
      // must not keep the process from its end.
      std::unique_lock lock(doneMutex);
      if (!done.wait_for(lock, 2 * settings.requestTime + std::chrono::seconds(5),
                         [&] { return finished.load(); })) {
        std::cerr << "ovan-service: requests were still running at the end of the drain\n";
        std::_Exit(1);
      }
    });
    bool served = host.run();
    {
      std::lock_guard lock(doneMutex);
      finished = true;
    }
    done.notify_all();
    // run() also returns when serving fails; the waiter is then woken by a signal of our own.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    std::cout << "ovan-service stopped" << std::endl;
    return served ? 0 : 1;
  } catch (const std::exception& error) {
    std::cerr << "ovan-service: " << error.what() << "\n";
    return 1;
  }
}
