// libFuzzer target: the video's demux and decode path over bytes in memory, as the player reads
// a course video: open, decode with sound to the mixer's format, seek once, decode to the end.
#include <cstdint>

#include "VideoDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* vData, std::size_t vSize) {
  VideoDecoder decoder;
  if (!decoder.openMemory(vData, vSize)) return 0;
  decoder.setAudioOutput(44100, 2);
  std::size_t pictures = 0;
  auto onPicture = [&](VideoPicture&& p) {
    if (p.pixels.size() != static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height))
      __builtin_trap();
    ++pictures;
  };
  auto onSound = [](AudioChunk&& c) {
    if (c.samples.size() % 2 != 0) __builtin_trap();
  };
  // Bounded: a damaged file may claim any length.
  for (int i = 0; i < 2000; ++i) {
    if (decoder.step(onPicture, onSound) != VideoDecoder::Step::More) break;
    if (i == 20) decoder.seek(decoder.duration() / 2);
  }
  return 0;
}
