// Sound on SDL2_mixer: each play of a file (MP3, OGG, WAV) on its own channel, or a long one
// (background music) streamed as the mixer's music; the ends reach the loop through finished(),
// and a wake function lets the loop stop waiting when one arrives.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Runtime.h"
#include "SoundProbe.h"

struct Mix_Chunk;
struct _Mix_Music;
typedef struct _Mix_Music Mix_Music;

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
  // Bytes of sound decoded whole and kept in memory.
  std::size_t decodedBytes() const;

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
  static void musicDone();
  void release(const std::string& vFile);
  // Starts vFile streamed as the music when it is long and the music is free; 0 when it is not.
  int playStreamed(const std::string& vFile);

  std::map<std::string, Loaded> mChunks;
  // Files the mixer could not decode, told once each.
  std::set<std::string> mUnplayable;
  std::mutex mLock;                 // guards mPlaying and mDone against the audio thread
  std::map<int, Playing> mPlaying;  // by channel
  std::vector<Playing> mDone;
  int mNextId = 1;
  std::function<void()> mWake;
  SoundProbe mProbe;
  Mix_Music* mMusic = nullptr;  // the streamed play's, freed on the loop once it ended
  int mMusicId = 0;             // guarded by mLock; 0 while no streamed play runs
};
