// A stand-in microphone for tests and the course check, where no device listens: every take is
// a short tone, written whole under a temporary name and renamed into place when the take ends.
#pragma once

#include <string>

#include "MicBackend.h"

class ToneMicrophone final : public MicBackend {
 public:
  static constexpr int Rate = 22050;
  static constexpr int ToneMs = 600;

  // Success when vFolder takes a file; the code for refused local storage when it does not.
  int check(const std::string& vFolder) override;
  bool start(const std::string& vPath) override;
  void stop() override;
  // Takes begun and takes written, for the check's report and the tests.
  int takes() const { return mTakes; }
  int written() const { return mWritten; }

 private:
  std::string mPath;
  int mTakes = 0;
  int mWritten = 0;
};
