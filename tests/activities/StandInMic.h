// A microphone for the listen-and-record tests: it answers the check with a chosen code, may
// refuse to start, and on stop writes a short tone whole under a temporary name, then renames it.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Runtime.h"
#include "cBase.h"

class StandInMic : public MicBackend {
 public:
  int code = cBase::SetupMic_Success;
  bool starts = true;
  int takes = 0, stops = 0;

  int check(const std::string&) override { return code; }
  bool start(const std::string& vPath) override {
    if (!starts) return false;
    mPath = vPath;
    ++takes;
    return true;
  }
  void stop() override {
    if (mPath.empty()) return;
    ++stops;
    TestDriver::writeWav(mPath + ".part", 300);
    std::filesystem::rename(mPath + ".part", mPath);
    mPath.clear();
  }

 private:
  std::string mPath;
};
