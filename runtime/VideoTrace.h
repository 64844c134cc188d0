// Timing lines of video playback for the benchmark: written only when the environment variable
// OVAN_VIDEO_TRACE names a file, one line an event, stamped with the wall clock in seconds.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

class VideoTrace {
 public:
  static inline const char* Variable = "OVAN_VIDEO_TRACE";

  static VideoTrace& get();
  ~VideoTrace();
  VideoTrace(const VideoTrace&) = delete;
  VideoTrace& operator=(const VideoTrace&) = delete;

  bool on() const { return mFile != nullptr; }
  // "<seconds since 1970, to the microsecond> <vEvent> <vFields>".
  void line(const std::string& vEvent, const std::string& vFields = "");

 private:
  VideoTrace();

  std::mutex mMutex;
  std::FILE* mFile = nullptr;
};
