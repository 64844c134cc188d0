// Durations from the files' own headers: a WAV's data size, an MP3's frame count (from its
// Xing, Info or VBRI header, or by walking every frame where there is none), an Ogg stream's
// last granule position. A decoding library would bring some hundred shared libraries and tens of
// megabytes into every start for the sake of a number the headers hold.
#include "SoundProbe.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "Error.h"

namespace {

using Bytes = std::vector<unsigned char>;

// How far past its tags an MP3's first frame may lie; beyond, the file is taken for no sound.
constexpr std::size_t kSearch = 64 << 10;

std::uint32_t le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint32_t be32(const unsigned char* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

std::uint64_t le64(const unsigned char* p) {
  return le32(p) | (static_cast<std::uint64_t>(le32(p + 4)) << 32);
}

bool starts(const Bytes& b, std::size_t at, const char* vTag) {
  std::size_t n = std::strlen(vTag);
  return at + n <= b.size() && std::memcmp(b.data() + at, vTag, n) == 0;
}

std::optional<double> wavDuration(const Bytes& b) {
  if (!starts(b, 0, "RIFF") || !starts(b, 8, "WAVE")) return std::nullopt;
  std::uint32_t byteRate = 0;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    std::uint32_t size = le32(&b[at + 4]);
    if (starts(b, at, "fmt ") && at + 16 <= b.size()) byteRate = le32(&b[at + 16]);
    if (starts(b, at, "data")) {
      if (byteRate == 0) return std::nullopt;
      // A recorder that stopped before writing the size leaves it open: the data runs to the end.
      std::size_t avail = b.size() - (at + 8);
      return std::min<double>(size, static_cast<double>(avail)) * 1000.0 / byteRate;
    }
    at += 8 + size + (size & 1);
  }
  return std::nullopt;
}

struct MpegFrame {
  int bytes = 0;
  int samples = 0;
  int rate = 0;
  int sideInfo = 0;  // bytes between the header and a Xing or Info tag
};

std::optional<MpegFrame> mpegFrame(const unsigned char* p) {
  if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return std::nullopt;
  int version = (p[1] >> 3) & 3;  // 0: 2.5, 2: 2, 3: 1
  int layer = (p[1] >> 1) & 3;    // 1: III, 2: II, 3: I
  int bitIndex = p[2] >> 4, rateIndex = (p[2] >> 2) & 3, padding = (p[2] >> 1) & 1;
  if (version == 1 || layer == 0 || bitIndex == 0 || bitIndex == 15 || rateIndex == 3)
    return std::nullopt;
  static const int kRates[3] = {44100, 48000, 32000};
  static const int kBits[2][3][15] = {
      {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
       {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
       {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
      {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
  bool mpeg1 = version == 3;
  int layerNo = 4 - layer;  // 1, 2 or 3
  MpegFrame f;
  f.rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
  int kbps = kBits[mpeg1 ? 0 : 1][layerNo - 1][bitIndex];
  if (layerNo == 1) {
    f.samples = 384;
    f.bytes = (12000 * kbps / f.rate + padding) * 4;
  } else {
    f.samples = layerNo == 3 && !mpeg1 ? 576 : 1152;
    f.bytes = 1000 * kbps * (f.samples / 8) / f.rate + padding;
  }
  bool mono = (p[3] >> 6) == 3;
  f.sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  return f;
}

std::optional<double> mp3Duration(const Bytes& b) {
  std::size_t at = 0;
  // ID3v2 tags, possibly more than one, before the first frame.
  while (starts(b, at, "ID3") && at + 10 <= b.size()) {
    std::size_t size = ((b[at + 6] & 0x7F) << 21) | ((b[at + 7] & 0x7F) << 14) |
                       ((b[at + 8] & 0x7F) << 7) | (b[at + 9] & 0x7F);
    at += 10 + size + ((b[at + 5] & 0x10) ? 10 : 0);
  }
  // The first frame: a header whose successor is a header too, so that stray bytes do not count.
  std::optional<MpegFrame> first;
  std::size_t searchEnd = std::min(b.size(), at + kSearch);
  for (; at + 4 <= searchEnd; ++at) {
    first = mpegFrame(&b[at]);
    if (!first) continue;
    std::size_t next = at + static_cast<std::size_t>(first->bytes);
    if (next + 4 > b.size() || mpegFrame(&b[next])) break;
    first.reset();
  }
  if (!first) return std::nullopt;
  std::size_t tag = at + 4 + static_cast<std::size_t>(first->sideInfo);
  if ((starts(b, tag, "Xing") || starts(b, tag, "Info")) && tag + 12 <= b.size() &&
      (be32(&b[tag + 4]) & 1))
    return be32(&b[tag + 8]) * 1000.0 * first->samples / first->rate;
  if (starts(b, at + 36, "VBRI") && at + 36 + 18 <= b.size())
    return be32(&b[at + 36 + 14]) * 1000.0 * first->samples / first->rate;
  // No count: every frame is walked.
  double ms = 0;
  while (at + 4 <= b.size()) {
    auto f = mpegFrame(&b[at]);
    if (!f || at + static_cast<std::size_t>(f->bytes) > b.size()) break;
    ms += f->samples * 1000.0 / f->rate;
    at += static_cast<std::size_t>(f->bytes);
  }
  return ms;
}

std::optional<double> oggDuration(const Bytes& b) {
  if (!starts(b, 0, "OggS") || b.size() < 27) return std::nullopt;
  std::size_t body = 27 + b[26];
  if (body > b.size()) return std::nullopt;
  double rate = 0, skip = 0;
  if (starts(b, body, "\x01vorbis") && body + 16 <= b.size()) {
    rate = le32(&b[body + 12]);
  } else if (starts(b, body, "OpusHead") && body + 12 <= b.size()) {
    rate = 48000;  // Opus counts granules at 48 kHz whatever the input was
    skip = b[body + 10] | (b[body + 11] << 8);
  }
  if (rate <= 0) return std::nullopt;
  // The last page that ends a packet holds the stream's length in samples.
  for (std::size_t at = b.size() >= 27 ? b.size() - 27 : 0;; --at) {
    if (starts(b, at, "OggS")) {
      std::uint64_t granule = le64(&b[at + 6]);
      if (granule != ~0ull)
        return std::max(0.0, (static_cast<double>(granule) - skip)) * 1000 / rate;
    }
    if (at == 0) break;
  }
  return std::nullopt;
}

}  // namespace

double SoundProbe::duration(const std::string& vPath) {
  if (auto it = mCache.find(vPath); it != mCache.end()) return it->second;
  std::ifstream in(vPath, std::ios::binary);
  if (!in) throw Error("sound " + vPath + ": cannot be opened");
  Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::optional<double> ms = wavDuration(b);
  if (!ms) ms = oggDuration(b);
  if (!ms) ms = mp3Duration(b);
  if (!ms) throw Error("sound " + vPath + ": no audio stream");
  mCache[vPath] = *ms;
  return *ms;
}
