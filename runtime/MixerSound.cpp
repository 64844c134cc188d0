// One mixer per process: the channel-finished hook of SDL2_mixer has no user data, so it reaches
// the open backend through a static pointer.
#include "MixerSound.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include "Error.h"

namespace {
MixerSound* gOpen = nullptr;
constexpr std::size_t kKeptChunks = 16;
// Sounds longer than this are streamed: decoded whole at the output's rate, half a minute of
// music would hold some 5 MB.
constexpr double kStreamedMs = 5000;
}  // namespace

MixerSound::MixerSound() {
  if (gOpen) throw Error("sound: the mixer is already open");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    throw Error(std::string("sound: no audio: ") + SDL_GetError());
  Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 2048) != 0) {
    std::string why = Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    throw Error("sound: no audio output: " + why);
  }
  Mix_AllocateChannels(32);
  gOpen = this;
  Mix_ChannelFinished(&MixerSound::channelDone);
  Mix_HookMusicFinished(&MixerSound::musicDone);
}

MixerSound::~MixerSound() {
  Mix_ChannelFinished(nullptr);
  Mix_HookMusicFinished(nullptr);
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  gOpen = nullptr;
  if (mMusic) Mix_FreeMusic(mMusic);
  for (auto& [_, l] : mChunks) Mix_FreeChunk(l.chunk);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(
      SDL_INIT_AUDIO);  // The last one out ends SDL, so that its bus connection and drivers go too.
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

void MixerSound::channelDone(int vChannel) {
  MixerSound* self = gOpen;
  if (!self) return;
  {
    std::lock_guard<std::mutex> g(self->mLock);
    auto it = self->mPlaying.find(vChannel);
    if (it == self->mPlaying.end()) return;  // stopped by the loop, not ended
    self->mDone.push_back(it->second);
    self->mPlaying.erase(it);
  }
  if (self->mWake) self->mWake();
}

void MixerSound::musicDone() {
  MixerSound* self = gOpen;
  if (!self) return;
  {
    std::lock_guard<std::mutex> g(self->mLock);
    if (self->mMusicId == 0) return;  // stopped by the loop, not ended
    self->mDone.push_back({self->mMusicId, {}});
    self->mMusicId = 0;
  }
  if (self->mWake) self->mWake();
}

std::size_t MixerSound::decodedBytes() const {
  std::size_t n = 0;
  for (const auto& [_, l] : mChunks) n += l.chunk->alen;
  return n;
}

int MixerSound::playStreamed(const std::string& vFile) {
  double ms = 0;
  try {
    ms = mProbe.duration(vFile);
  } catch (const Error&) {
    return 0;  // the chunk loader has its say
  }
  {
    std::lock_guard<std::mutex> g(mLock);
    if (ms < kStreamedMs || mMusicId != 0) return 0;
  }
  // A streamed play that ended is freed here, on the loop, never in the mixer's hook.
  if (mMusic) Mix_FreeMusic(mMusic);
  mMusic = Mix_LoadMUS(vFile.c_str());
  if (!mMusic) return 0;
  int id = 0;
  {
    std::lock_guard<std::mutex> g(mLock);
    id = mMusicId = mNextId++;
  }
  if (Mix_PlayMusic(mMusic, 0) < 0) {
    {
      std::lock_guard<std::mutex> g(mLock);
      mMusicId = 0;
    }
    Mix_FreeMusic(mMusic);
    mMusic = nullptr;
    return 0;
  }
  return id;
}

int MixerSound::play(const std::string& vFile) {
  if (int id = playStreamed(vFile)) return id;
  auto it = mChunks.find(vFile);
  if (it == mChunks.end()) {
    Mix_Chunk* c = Mix_LoadWAV(vFile.c_str());
    if (!c) {
      // The sound keeps its timed end in silence; the log names the file once.
      Runtime& rt = Runtime::get();
      if (mUnplayable.insert(vFile).second && rt.started())
        rt.trace("sound " + vFile + " cannot be played: " + Mix_GetError());
      return -1;
    }
    it = mChunks.emplace(vFile, Loaded{c, 0}).first;
  }
  // The channel is chosen and noted first: a short sound may end before Mix_PlayChannel returns,
  // and its end must find the note. The lock is never held while the mixer is called, since the
  // mixer holds its own while it reports an end.
  int channel = -1, id = 0;
  std::vector<int> idle;
  for (int c = 0; c < Mix_AllocateChannels(-1); ++c)
    if (!Mix_Playing(c)) idle.push_back(c);
  {
    std::lock_guard<std::mutex> g(mLock);
    for (int c : idle)
      if (channel < 0 && !mPlaying.count(c)) channel = c;
    if (channel < 0) return -1;
    id = mNextId++;
    mPlaying[channel] = {id, vFile};
  }
  ++it->second.plays;
  if (Mix_PlayChannel(channel, it->second.chunk, 0) < 0) {
    {
      std::lock_guard<std::mutex> g(mLock);
      mPlaying.erase(channel);
    }
    release(vFile);
    return -1;
  }
  return id;
}

void MixerSound::stop(int vId) {
  int channel = -1;
  std::string file;
  {
    std::lock_guard<std::mutex> g(mLock);
    if (vId == mMusicId) {
      mMusicId = 0;
      channel = -2;
    }
    for (auto it = mPlaying.begin(); it != mPlaying.end(); ++it) {
      if (it->second.id == vId) {
        channel = it->first;
        file = it->second.file;
        mPlaying.erase(it);
        break;
      }
    }
  }
  if (channel == -2) {
    Mix_HaltMusic();
    return;
  }
  if (channel < 0) return;
  Mix_HaltChannel(channel);
  release(file);
}

std::vector<int> MixerSound::finished() {
  std::vector<Playing> done;
  {
    std::lock_guard<std::mutex> g(mLock);
    done.swap(mDone);
  }
  std::vector<int> ids;
  for (const auto& p : done) {
    ids.push_back(p.id);
    if (!p.file.empty()) release(p.file);
  }
  return ids;
}

void MixerSound::release(const std::string& vFile) {
  auto it = mChunks.find(vFile);
  if (it == mChunks.end()) return;
  --it->second.plays;
  // Decoded sounds are kept for the next play while few are loaded.
  if (it->second.plays <= 0 && mChunks.size() > kKeptChunks) {
    Mix_FreeChunk(it->second.chunk);
    mChunks.erase(it);
  }
}
