// The trace file: opened once for the run, for its owner alone, and written line by line so
// that a run cut short still leaves what it measured.
#include "VideoTrace.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

VideoTrace& VideoTrace::get() {
  static VideoTrace trace;
  return trace;
}

VideoTrace::VideoTrace() {
  const char* path = std::getenv(Variable);
  if (!path || !*path) return;
  // Only its owner reads it: it names the course's files.
  int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  mFile = ::fdopen(fd, "a");
  if (!mFile) ::close(fd);
}

VideoTrace::~VideoTrace() {
  if (mFile) std::fclose(mFile);
}

void VideoTrace::line(const std::string& vEvent, const std::string& vFields) {
  if (!mFile) return;
  // The wall clock, so that the bench can set the lines against a process's start.
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  std::lock_guard lock(mMutex);
  std::fprintf(mFile, "%lld.%06lld %s%s%s\n", static_cast<long long>(us / 1000000),
               static_cast<long long>(us % 1000000), vEvent.c_str(), vFields.empty() ? "" : " ",
               vFields.c_str());
  std::fflush(mFile);
}
