// ovan-service: the course web service. Serves until SIGTERM or SIGINT, then finishes the
// requests it has and leaves.
#include "ServiceHost.h"
#include "ServiceSettings.h"

#include <pthread.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <csignal>
#include <cstdio>
#include <iostream>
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
    std::thread waiter([&] {
      int signal = 0;
      sigwait(&stopSignals, &signal);
      host.stop();
    });
    bool served = host.run();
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
