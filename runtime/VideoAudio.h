// The sound of playing videos, added into SDL_mixer's output after its own mixing, so that one
// device serves sounds and videos alike. Its buffer times are the videos' sound clock.
#pragma once

#include <chrono>
#include <mutex>
#include <vector>

class VideoReader;

class VideoAudio {
 public:
  static VideoAudio& get();

  // The output's rate and channel count when the mixer has a device taking 16-bit samples;
  // false otherwise (then no sound is decoded).
  static bool output(int& vRate, int& vChannels);

  void add(VideoReader* vReader, double vVolume);
  void setVolume(VideoReader* vReader, double vVolume);
  // Once this returns the mixer no longer reads vReader.
  void remove(VideoReader* vReader);
  // The time of vReader's sound being heard: the sound handed over less what of its buffer is
  // still to play (one buffer less the time since it went), or below 0 before any sound. Both
  // are read under the lock the mixing holds, so that no buffer is counted half.
  double heardTime(const VideoReader* vReader) const;

 private:
  struct Entry {
    VideoReader* reader;
    double volume;
  };
  static void postMix(void* vSelf, unsigned char* vStream, int vBytes);

  mutable std::mutex mMutex;
  std::vector<Entry> mEntries;
  bool mHooked = false;
  double mBufferS = 0;
  std::chrono::steady_clock::time_point mLastMix{};
};
