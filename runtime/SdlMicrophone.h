// The microphone on SDL2 capture: 16-bit mono samples gathered on the audio thread, written as a
// WAV file when the recording ends.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime.h"

class SdlMicrophone final : public MicBackend {
 public:
  static constexpr int Rate = 22050;

  SdlMicrophone();
  ~SdlMicrophone() override;
  SdlMicrophone(const SdlMicrophone&) = delete;
  SdlMicrophone& operator=(const SdlMicrophone&) = delete;

  int check(const std::string& vFolder) override;
  bool start(const std::string& vPath) override;
  void stop() override;
  // Samples gathered so far in the running recording.
  std::size_t captured();

 private:
  static void onAudio(void* vUser, std::uint8_t* vData, int vLength);
  bool writeWav() const;

  bool mAudio = false;
  std::uint32_t mDevice = 0;
  std::string mPath;
  std::mutex mLock;
  std::vector<std::int16_t> mSamples;
};
