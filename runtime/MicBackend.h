// A microphone recording into WAV files.
#pragma once

#include <string>

class MicBackend {
 public:
  virtual ~MicBackend() = default;
  // The SetupMic_ code for recording into vFolder.
  virtual int check(const std::string& vFolder) = 0;
  virtual bool start(const std::string& vPath) = 0;
  // Ends the recording and writes its file.
  virtual void stop() = 0;
};
