// FFmpeg's demuxer and decoders for one video: pictures in the renderer's pixel format and sound
// resampled to the mixer's, from a file, an http(s) URL or bytes in memory. Not thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVIOContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct SwrContext;

// One decoded picture: premultiplied ARGB words (cairo's ARGB32), its time in seconds.
struct VideoPicture {
  int width = 0;
  int height = 0;
  double pts = 0;
  std::vector<std::uint32_t> pixels;
};

// Interleaved signed 16-bit samples at the output's rate and channel count, from pts seconds.
struct AudioChunk {
  double pts = 0;
  std::vector<std::int16_t> samples;
};

class VideoDecoder {
 public:
  // Answers true when a blocking read must give up (the reader stops, a read timed out).
  using Interrupt = std::function<bool()>;
  enum class Step { More, End, Failed };

  VideoDecoder();
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  // Only the file, http, https, tcp and tls protocols are opened, whatever the input asks for.
  bool open(const std::string& vUrl, Interrupt vInterrupt, double vReadTimeoutS);
  bool openMemory(const std::uint8_t* vData, std::size_t vSize);
  // Sound is decoded only once an output is given; pictures only while wanted.
  void setAudioOutput(int vRate, int vChannels);
  void setDecodePictures(bool v) { mDecodePictures = v; }

  double duration() const { return mDuration; }
  int width() const;
  int height() const;
  bool hasVideo() const { return mVideo != nullptr; }
  bool hasAudio() const { return mAudio != nullptr; }
  double frameInterval() const { return mFrameInterval; }
  // The time of the latest packet read.
  double lastTime() const { return mLastPts; }
  const std::string& why() const { return mWhy; }

  // Reads one packet and decodes what it completes; at the end the decoders give up what they
  // hold. End is a clean end; Failed (why() tells) a read or decode fault or a cut-off file.
  Step step(const std::function<void(VideoPicture&&)>& vOnPicture,
            const std::function<void(AudioChunk&&)>& vOnAudio);
  // Goes to the key frame at or before vSeconds; frames before vSeconds are then dropped.
  bool seek(double vSeconds);

 private:
  bool finishOpen();
  bool openCodec(int vStream, AVCodecContext*& vContext);
  bool fail(const std::string& vWhy, int vCode = 0);
  void receive(AVCodecContext* vContext, const std::function<void(VideoPicture&&)>& vOnPicture,
               const std::function<void(AudioChunk&&)>& vOnAudio);
  void convertPicture(const std::function<void(VideoPicture&&)>& vOnPicture);
  void convertAudio(const std::function<void(AudioChunk&&)>& vOnAudio);
  double seconds(std::int64_t vPts, int vStream) const;
  static int interruptCallback(void* vSelf);
  static int readMemory(void* vSelf, std::uint8_t* vBuffer, int vSize);
  static std::int64_t seekMemory(void* vSelf, std::int64_t vOffset, int vWhence);

  AVFormatContext* mFormat = nullptr;
  AVIOContext* mMemoryIo = nullptr;
  AVCodecContext* mVideo = nullptr;
  AVCodecContext* mAudio = nullptr;
  AVFrame* mFrame = nullptr;
  AVPacket* mPacket = nullptr;
  SwsContext* mSws = nullptr;
  SwrContext* mSwr = nullptr;
  int mVideoStream = -1;
  int mAudioStream = -1;
  int mOutRate = 0;
  int mOutChannels = 0;
  bool mDecodePictures = true;
  bool mDraining = false;
  double mDuration = 0;
  double mFrameInterval = 0.04;
  double mDropBefore = -1;  // after a seek: frames before this time are not shown
  double mLastPts = 0;      // the latest time read, to tell a cut-off file from a whole one
  Interrupt mInterrupt;
  const std::uint8_t* mMemory = nullptr;
  std::size_t mMemorySize = 0;
  std::size_t mMemoryPos = 0;
  std::string mWhy;
};
