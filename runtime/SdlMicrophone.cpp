// Recording: the device opened for each take, closed (which waits for the audio thread) before
// the file is written whole under a temporary name and renamed into place.
#include "SdlMicrophone.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// Records mono 16-bit sound from the default device into a WAV file. start() ends an earlier take
// and opens the device; SDL's audio thread then appends to mSamples through onAudio() until stop()
// closes the device and has writeWav() save the take. A nonzero mDevice means a take is running.
// Destroying the object during a take closes the device without writing the file. If audio can't
// be initialised, check() and start() report failure.
SdlMicrophone::SdlMicrophone() {
  mAudio = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

SdlMicrophone::~SdlMicrophone() {
  if (mDevice) SDL_CloseAudioDevice(mDevice);
  if (mAudio)
    SDL_QuitSubSystem(SDL_INIT_AUDIO);  // The last one out ends SDL, so that its bus connection and
                                        // drivers go too.
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

int SdlMicrophone::check(const std::string& vFolder) {
  if (!mAudio || SDL_GetNumAudioDevices(1) == 0) return cBase::SetupMic_ErrorNoMic;
  std::error_code ec;
  // An error here is ignored, because writing the probe file shows whether the folder can be used.
  fs::create_directories(vFolder, ec);
  fs::path probe = fs::path(vFolder) / ".mic-check";
  {
    std::ofstream out(probe);
    if (!out) return cBase::SetupMic_ErrorLocalStorage;
  }
  fs::remove(probe, ec);
  // A running take already proves access, so the device isn't opened a second time.
  if (mDevice) return cBase::SetupMic_Success;
  SDL_AudioSpec want{}, have{};
  want.freq = Rate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
  if (!dev) return cBase::SetupMic_ErrorMicAccess;
  SDL_CloseAudioDevice(dev);
  return cBase::SetupMic_Success;
}

// Runs on SDL's audio thread, so mLock guards the samples against captured(). vLength counts
// bytes: 2048 bytes are 1024 samples.
void SdlMicrophone::onAudio(void* vUser, std::uint8_t* vData, int vLength) {
  auto* self = static_cast<SdlMicrophone*>(vUser);
  const auto* s = reinterpret_cast<const std::int16_t*>(vData);
  std::lock_guard<std::mutex> g(self->mLock);
  self->mSamples.insert(self->mSamples.end(), s, s + vLength / 2);
}

bool SdlMicrophone::start(const std::string& vPath) {
  stop();
  if (!mAudio) return false;
  {
    std::lock_guard<std::mutex> g(mLock);
    mSamples.clear();
  }
  SDL_AudioSpec want{}, have{};
  want.freq = Rate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = &SdlMicrophone::onAudio;
  want.userdata = this;
  mDevice = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
  if (!mDevice) return false;
  mPath = vPath;
  // A device opens paused, so onAudio() gets no data before this call.
  SDL_PauseAudioDevice(mDevice, 0);
  return true;
}

std::size_t SdlMicrophone::captured() {
  std::lock_guard<std::mutex> g(mLock);
  return mSamples.size();
}

void SdlMicrophone::stop() {
  if (!mDevice) return;
  // Closing waits for a callback still running, so writeWav() can read mSamples without the lock.
  SDL_CloseAudioDevice(mDevice);
  mDevice = 0;
  writeWav();
  mPath.clear();
}

bool SdlMicrophone::writeWav() const {
  auto put32 = [](std::ofstream& o, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) o.put(static_cast<char>((v >> (8 * i)) & 255));
  };
  auto put16 = [](std::ofstream& o, std::uint16_t v) {
    o.put(static_cast<char>(v & 255));
    o.put(static_cast<char>(v >> 8));
  };
  std::string tmp = mPath + ".part";
  {
    std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
    if (!o) return false;
    auto bytes = static_cast<std::uint32_t>(mSamples.size() * 2);
    o.write("RIFF", 4);
    // The RIFF size leaves out the file's first 8 bytes: 1000 samples are 2000 bytes of data,
    // which gives 2036 here and a file of 2044 bytes.
    put32(o, 36 + bytes);
    o.write("WAVEfmt ", 8);
    put32(o, 16);
    put16(o, 1);  // PCM
    put16(o, 1);  // mono
    put32(o, Rate);
    put32(o, Rate * 2);
    put16(o, 2);
    put16(o, 16);
    o.write("data", 4);
    put32(o, bytes);
    for (std::int16_t s : mSamples) put16(o, static_cast<std::uint16_t>(s));
    if (!o.flush()) return false;
  }
  std::error_code ec;
  fs::rename(tmp, mPath, ec);
  return !ec;
}
