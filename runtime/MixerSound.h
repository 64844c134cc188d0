// Sound on SDL2_mixer: each play of a file (MP3, OGG, WAV) on its own channel; the ends reach the
// loop through finished(), and a wake function lets the loop stop waiting when one arrives.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime.h"

struct Mix_Chunk;

class MixerSound final : public SoundBackend {
 public:
  // Opens the default output; throws Error when there is none.
  MixerSound();
  ~MixerSound() override;
  MixerSound(const MixerSound&) = delete;
  MixerSound& operator=(const MixerSound&) = delete;

  int play(const std::string& vFile) override;
  void stop(int vId) override;
  std::vector<int> finished() override;
  // Called on the audio thread when a play ends.
  void setWake(std::function<void()> v) { mWake = std::move(v); }

 private:
  struct Loaded {
    Mix_Chunk* chunk = nullptr;
    int plays = 0;
  };
  struct Playing {
    int id;
    std::string file;
  };
  static void channelDone(int vChannel);
  void release(const std::string& vFile);

  std::map<std::string, Loaded> mChunks;
  std::mutex mLock;                 // guards mPlaying and mDone against the audio thread
  std::map<int, Playing> mPlaying;  // by channel
  std::vector<Playing> mDone;
  int mNextId = 1;
  std::function<void()> mWake;
};
