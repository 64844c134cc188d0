// The mixer's post-mix hook: each playing video adds its sound to the buffer going out.
#include "VideoAudio.h"

#include <SDL2/SDL_mixer.h>

#include <algorithm>

#include "VideoReader.h"

VideoAudio& VideoAudio::get() {
  static VideoAudio audio;
  return audio;
}

bool VideoAudio::output(int& vRate, int& vChannels) {
  Uint16 format = 0;
  // The query returns 0 while no audio device is open.
  if (Mix_QuerySpec(&vRate, &format, &vChannels) == 0) return false;
  return format == AUDIO_S16SYS && vRate > 0 && vChannels > 0;
}

void VideoAudio::add(VideoReader* vReader, double vVolume) {
  bool hook = false;
  {
    std::lock_guard lock(mMutex);
    mEntries.push_back({vReader, vVolume});
    hook = !mHooked;
    mHooked = true;
  }
  // Outside the lock: setting the hook waits for a running callback, which takes the lock.
  if (hook) Mix_SetPostMix(&VideoAudio::postMix, this);
}

void VideoAudio::setVolume(VideoReader* vReader, double vVolume) {
  std::lock_guard lock(mMutex);
  for (auto& e : mEntries)
    if (e.reader == vReader) e.volume = vVolume;
}

// Taking the lock waits for a mix in progress, and later mixes no longer find the entry, so the
// caller may then destroy the reader. The hook is taken out with the last entry, outside the lock
// for the same reason as in add().
void VideoAudio::remove(VideoReader* vReader) {
  bool unhook = false;
  {
    std::lock_guard lock(mMutex);
    std::erase_if(mEntries, [vReader](const Entry& e) { return e.reader == vReader; });
    unhook = mHooked && mEntries.empty();
    if (unhook) mHooked = false;
  }
  if (unhook) Mix_SetPostMix(nullptr, nullptr);
}

double VideoAudio::heardTime(const VideoReader* vReader) const {
  std::lock_guard lock(mMutex);
  const double handed = vReader->soundTime();
  if (handed < 0) return -1;
  // With 2.0 s handed over, a buffer of 0.05 s and 0.02 s since the mix, 0.03 s is still to play
  // and 1.97 s is heard. Once the buffer has run out, the result stays at the time handed over.
  double since = std::chrono::duration<double>(std::chrono::steady_clock::now() - mLastMix).count();
  return std::max(0.0, handed - std::max(0.0, mBufferS - since));
}

// SDL_mixer calls this from its audio thread, so mEntries and the two clock fields are touched
// only under the lock.
void VideoAudio::postMix(void* vSelf, unsigned char* vStream, int vBytes) {
  auto* self = static_cast<VideoAudio*>(vSelf);
  int rate = 0, channels = 0;
  if (!output(rate, channels)) return;
  // A frame is one sample for each channel: 4096 bytes in stereo are 4096 / 2 / 2 = 1024 frames.
  int frames = vBytes / static_cast<int>(sizeof(std::int16_t)) / channels;
  std::lock_guard lock(self->mMutex);
  self->mBufferS = static_cast<double>(frames) / rate;
  self->mLastMix = std::chrono::steady_clock::now();
  for (const auto& e : self->mEntries)
    e.reader->mixInto(reinterpret_cast<std::int16_t*>(vStream), frames, e.volume);
}
