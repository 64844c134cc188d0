// The demux and decode path: packets in, converted pictures and resampled sound out.
#include "VideoDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {
constexpr const char* kProtocols = "file,http,https,tcp,tls";
constexpr int kMemoryBlock = 32768;
// A picture larger than this is refused rather than allocated: no course video comes near it.
constexpr int kMaxSide = 4096;

// av_strerror writes a generic text even for a code it does not know, so the result is usable for
// any FFmpeg error.
std::string errorText(int vCode) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(vCode, buf, sizeof buf);
  return buf;
}
}  // namespace

VideoDecoder::VideoDecoder() {
  // The log level belongs to the whole process, not to this decoder; errors reach the caller
  // through why() instead.
  av_log_set_level(AV_LOG_QUIET);
  mFrame = av_frame_alloc();
  mPacket = av_packet_alloc();
}

VideoDecoder::~VideoDecoder() {
  sws_freeContext(mSws);
  swr_free(&mSwr);
  avcodec_free_context(&mVideo);
  avcodec_free_context(&mAudio);
  // The demuxer may still use its byte source while it closes, so the input goes before mMemoryIo.
  // With AVFMT_FLAG_CUSTOM_IO set, closing leaves that source to us.
  avformat_close_input(&mFormat);
  if (mMemoryIo) {
    // FFmpeg may have replaced the buffer that openMemory allocated, so the one the context holds
    // now is freed, not a remembered pointer.
    av_freep(&mMemoryIo->buffer);
    avio_context_free(&mMemoryIo);
  }
  av_packet_free(&mPacket);
  av_frame_free(&mFrame);
}

// Answers false so that a caller can record the reason and leave in one statement. A zero vCode
// means there is no FFmpeg error text to add.
bool VideoDecoder::fail(const std::string& vWhy, int vCode) {
  mWhy = vCode ? vWhy + ": " + errorText(vCode) : vWhy;
  return false;
}

// FFmpeg calls this while it blocks on input; 1 makes the pending call give up with an error.
int VideoDecoder::interruptCallback(void* vSelf) {
  auto* self = static_cast<VideoDecoder*>(vSelf);
  return self->mInterrupt && self->mInterrupt() ? 1 : 0;
}

bool VideoDecoder::open(const std::string& vUrl, Interrupt vInterrupt, double vReadTimeoutS) {
  mInterrupt = std::move(vInterrupt);
  mFormat = avformat_alloc_context();
  if (!mFormat) return fail("out of memory");
  // The context is allocated by hand because the callback must be in place before
  // avformat_open_input, which can itself block on the network.
  mFormat->interrupt_callback = {&VideoDecoder::interruptCallback, this};
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", kProtocols, 0);
  // Microseconds: a server that stops sending ends the read instead of holding it.
  std::string timeout = std::to_string(static_cast<long long>(vReadTimeoutS * 1e6));
  // Protocols differ in which of the two keys they read, so both carry the same limit: 10 s
  // becomes "10000000".
  av_dict_set(&options, "rw_timeout", timeout.c_str(), 0);
  av_dict_set(&options, "timeout", timeout.c_str(), 0);
  av_dict_set(&options, "reconnect", "0", 0);
  // On failure FFmpeg frees mFormat and sets it to null, so the destructor has nothing left to
  // close and step() answers Failed.
  int rc = avformat_open_input(&mFormat, vUrl.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (rc < 0) return fail("cannot open " + vUrl, rc);
  return finishOpen();
}

// Copies at most what is left: with 100 bytes left and 32768 asked, it returns 100, and the next
// call returns AVERROR_EOF. FFmpeg expects that code at the end, not 0.
int VideoDecoder::readMemory(void* vSelf, std::uint8_t* vBuffer, int vSize) {
  auto* self = static_cast<VideoDecoder*>(vSelf);
  std::size_t left = self->mMemorySize - self->mMemoryPos;
  if (left == 0) return AVERROR_EOF;
  std::size_t n = std::min<std::size_t>(left, static_cast<std::size_t>(vSize));
  std::memcpy(vBuffer, self->mMemory + self->mMemoryPos, n);
  self->mMemoryPos += n;
  return static_cast<int>(n);
}

std::int64_t VideoDecoder::seekMemory(void* vSelf, std::int64_t vOffset, int vWhence) {
  auto* self = static_cast<VideoDecoder*>(vSelf);
  auto size = static_cast<std::int64_t>(self->mMemorySize);
  std::int64_t to;
  // AVSEEK_FORCE is a flag that may be added to the whence value, so it is masked off before the
  // comparison.
  switch (vWhence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
      // A question about the size, not a move: the position stays as it is.
      return size;
    case SEEK_SET:
      to = vOffset;
      break;
    case SEEK_CUR:
      to = static_cast<std::int64_t>(self->mMemoryPos) + vOffset;
      break;
    case SEEK_END:
      to = size + vOffset;
      break;
    default:
      return -1;
  }
  // Standing exactly at the end is allowed; the next read then reports the end. With 1000 bytes,
  // SEEK_END and -10 lead to 990, while SEEK_END and 1 are refused with the position unchanged.
  if (to < 0 || to > size) return -1;
  self->mMemoryPos = static_cast<std::size_t>(to);
  return to;
}

bool VideoDecoder::openMemory(const std::uint8_t* vData, std::size_t vSize) {
  // Only the pointer is kept, so the caller's bytes must stay alive and unchanged as long as this
  // decoder reads from them.
  mMemory = vData;
  mMemorySize = vSize;
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kMemoryBlock));
  mMemoryIo = avio_alloc_context(buffer, kMemoryBlock, 0, this, &VideoDecoder::readMemory, nullptr,
                                 &VideoDecoder::seekMemory);
  mFormat = avformat_alloc_context();
  if (!mMemoryIo || !mFormat) return fail("out of memory");
  mFormat->pb = mMemoryIo;
  mFormat->flags |= AVFMT_FLAG_CUSTOM_IO;
  AVDictionary* options = nullptr;
  // Bytes in memory may name no other resource: a playlist inside them opens nothing.
  av_dict_set(&options, "protocol_whitelist", "", 0);
  int rc = avformat_open_input(&mFormat, nullptr, nullptr, &options);
  av_dict_free(&options);
  if (rc < 0) return fail("cannot read the video", rc);
  return finishOpen();
}

bool VideoDecoder::finishOpen() {
  int rc = avformat_find_stream_info(mFormat, nullptr);
  if (rc < 0) return fail("cannot read the video's streams", rc);
  mVideoStream = av_find_best_stream(mFormat, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  mAudioStream = av_find_best_stream(mFormat, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  // Sound is optional but a picture stream is required; a stream not found leaves a negative
  // index.
  if (mVideoStream < 0) return fail("the file holds no video");
  if (!openCodec(mVideoStream, mVideo)) return false;
  if (mVideo->width <= 0 || mVideo->height <= 0 || mVideo->width > kMaxSide ||
      mVideo->height > kMaxSide)
    return fail("the video's picture size is out of range");
  AVStream* s = mFormat->streams[mVideoStream];
  AVRational rate = av_guess_frame_rate(mFormat, s, nullptr);
  // The interval is the inverse of the frame rate: 25/1 gives 0.04 s. The clamp holds odd rates
  // within bounds, so 1000 per second gives 0.005. Without a usable rate the default stays.
  if (rate.num > 0 && rate.den > 0) mFrameInterval = std::clamp(av_q2d(av_inv_q(rate)), 0.005, 1.0);
  // The container's length, in AV_TIME_BASE units, comes first: 12500000 is 12.5 s. The video
  // stream's own length, in its time base, is the fallback.
  if (mFormat->duration > 0 && mFormat->duration != AV_NOPTS_VALUE)
    mDuration = static_cast<double>(mFormat->duration) / AV_TIME_BASE;
  else if (s->duration > 0 && s->duration != AV_NOPTS_VALUE)
    mDuration = seconds(s->duration, mVideoStream);
  // Zero stands for an unknown length, and step() then leaves out its check for a file cut short.
  if (!std::isfinite(mDuration) || mDuration < 0) mDuration = 0;
  // The demuxer need not deliver packets of streams nobody decodes. The sound stream is kept
  // although setAudioOutput comes later.
  for (unsigned i = 0; i < mFormat->nb_streams; ++i)
    if (static_cast<int>(i) != mVideoStream && static_cast<int>(i) != mAudioStream)
      mFormat->streams[i]->discard = AVDISCARD_ALL;
  return true;
}

// vContext refers to the member itself, so a context that fails halfway is still owned by the
// object and freed with it.
bool VideoDecoder::openCodec(int vStream, AVCodecContext*& vContext) {
  AVCodecParameters* par = mFormat->streams[vStream]->codecpar;
  const AVCodec* codec = avcodec_find_decoder(par->codec_id);
  if (!codec) return fail("no decoder for the video's format");
  vContext = avcodec_alloc_context3(codec);
  if (!vContext) return fail("out of memory");
  int rc = avcodec_parameters_to_context(vContext, par);
  if (rc < 0) return fail("bad stream parameters", rc);
  // The thread count takes effect when the codec is opened, so it must be set before
  // avcodec_open2.
  vContext->thread_count = 2;
  rc = avcodec_open2(vContext, codec, nullptr);
  if (rc < 0) return fail("cannot open the decoder", rc);
  return true;
}

int VideoDecoder::width() const {
  return mVideo ? mVideo->width : 0;
}
int VideoDecoder::height() const {
  return mVideo ? mVideo->height : 0;
}

void VideoDecoder::setAudioOutput(int vRate, int vChannels) {
  // Does nothing without a sound stream, on a second call, or for a rate of 0, which is how
  // VideoReader asks for silent playback. It must follow a successful open, which finds the
  // stream.
  if (mAudioStream < 0 || mAudio || vRate <= 0 || vChannels <= 0) return;
  if (!openCodec(mAudioStream, mAudio)) {
    avcodec_free_context(&mAudio);
    mAudioStream = -1;
    return;
  }
  mOutRate = vRate;
  mOutChannels = vChannels;
}

// Multiplies by the stream's time base: 180000 at 1/90000 is 2.0 s. A missing timestamp takes the
// latest packet time.
double VideoDecoder::seconds(std::int64_t vPts, int vStream) const {
  if (vPts == AV_NOPTS_VALUE) return mLastPts;
  return static_cast<double>(vPts) * av_q2d(mFormat->streams[vStream]->time_base);
}

VideoDecoder::Step VideoDecoder::step(const std::function<void(VideoPicture&&)>& vOnPicture,
                                      const std::function<void(AudioChunk&&)>& vOnAudio) {
  if (!mFormat || !mVideo) {
    if (mWhy.empty()) mWhy = "not open";
    return Step::Failed;
  }
  // Drained decoders accept no more packets until seek() flushes them and clears mDraining.
  if (mDraining) return Step::End;
  int rc = av_read_frame(mFormat, mPacket);
  // Some demuxers report an error when the bytes run out inside a packet. If the source is at its
  // end with no I/O error of its own, that counts as the end too.
  if (rc == AVERROR_EOF || (rc < 0 && avio_feof(mFormat->pb) && !mFormat->pb->error)) {
    mDraining = true;
    // A null packet starts draining: the decoder hands out the pictures it held back for
    // reordering, which would otherwise be lost.
    avcodec_send_packet(mVideo, nullptr);
    receive(mVideo, vOnPicture, vOnAudio);
    if (mAudio) {
      avcodec_send_packet(mAudio, nullptr);
      receive(mAudio, vOnPicture, vOnAudio);
    }
    // A file cut short ends without an error from the demuxer: its last time falls well short
    // of the length its header promised.
    if (mDuration > 0 && mLastPts + std::max(1.0, mDuration * 0.05) < mDuration) {
      // The allowance is 5 % of the length but at least one second. Of 100 s, an end at 94 fails
      // (94 + 5 < 100) and one at 96 passes; of 10 s, an end at 8.5 fails.
      fail("the video ends early, at " + std::to_string(mLastPts) + " s");
      return Step::Failed;
    }
    return Step::End;
  }
  if (rc < 0) {
    fail("cannot read the video", rc);
    return Step::Failed;
  }
  int index = mPacket->stream_index;
  if (mPacket->pts != AV_NOPTS_VALUE || mPacket->dts != AV_NOPTS_VALUE) {
    double t = seconds(mPacket->pts != AV_NOPTS_VALUE ? mPacket->pts : mPacket->dts, index);
    // Packets come in decoding order, so their times can step back; the maximum keeps 0.12 when
    // 0.04 follows it.
    if (std::isfinite(t)) mLastPts = std::max(mLastPts, t);
  }
  AVCodecContext* ctx = index == mVideoStream ? mVideo : index == mAudioStream ? mAudio : nullptr;
  // Unwanted packets are still read and their times counted above, so the end check works with
  // pictures turned off.
  bool wanted = ctx && (ctx != mVideo || mDecodePictures);
  if (wanted) {
    rc = avcodec_send_packet(ctx, mPacket);
    av_packet_unref(mPacket);
    // A damaged packet is skipped as players do; a stream of nothing else fails below.
    if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_INVALIDDATA) {
      fail("cannot decode the video", rc);
      return Step::Failed;
    }
    receive(ctx, vOnPicture, vOnAudio);
  } else {
    av_packet_unref(mPacket);
  }
  // receive() returns nothing, so a fault from converting a picture shows only through mWhy.
  return mWhy.empty() ? Step::More : Step::Failed;
}

void VideoDecoder::receive(AVCodecContext* vContext,
                           const std::function<void(VideoPicture&&)>& vOnPicture,
                           const std::function<void(AudioChunk&&)>& vOnAudio) {
  // One packet may complete no frame, one or several. Any negative code, such as "needs more
  // input" or "fully drained", ends the loop.
  while (avcodec_receive_frame(vContext, mFrame) >= 0) {
    if (vContext == mVideo)
      convertPicture(vOnPicture);
    else
      convertAudio(vOnAudio);
    av_frame_unref(mFrame);
    if (!mWhy.empty()) return;
  }
}

void VideoDecoder::convertPicture(const std::function<void(VideoPicture&&)>& vOnPicture) {
  double pts = seconds(mFrame->best_effort_timestamp, mVideoStream);
  // A picture whose successor is already due by the seek's time is never seen.
  if (mDropBefore >= 0 && pts + mFrameInterval <= mDropBefore + 1e-3) return;
  // The first picture kept ends the dropping, for sound as well. After a seek to 10.0 at 0.04 s a
  // picture, the one at 9.95 is dropped (9.99 is not past 10.001) and the one at 9.97 is kept.
  mDropBefore = -1;
  int w = mFrame->width, h = mFrame->height;
  // The size is checked again for each picture because a stream can change it midway, and the
  // allocation below depends on it.
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
    fail("a picture of the video is out of range");
    return;
  }
  // Reuses the scaler while size and format stay the same; otherwise it frees the old one and
  // returns a new one, so mSws must take the result.
  mSws = sws_getCachedContext(mSws, w, h, static_cast<AVPixelFormat>(mFrame->format), w, h,
                              AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!mSws) {
    fail("cannot convert the video's pictures");
    return;
  }
  VideoPicture p;
  p.width = w;
  p.height = h;
  p.pts = pts;
  p.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  // BGRA bytes are cairo's ARGB32 words on a little-endian host; the alpha is opaque.
  std::uint8_t* dst[4] = {reinterpret_cast<std::uint8_t*>(p.pixels.data()), nullptr, nullptr,
                          nullptr};
  // Rows are packed without padding, four bytes a pixel: 640 pixels make 2560 bytes, which matches
  // the size of the pixel vector.
  int stride[4] = {w * 4, 0, 0, 0};
  sws_scale(mSws, mFrame->data, mFrame->linesize, 0, h, dst, stride);
  vOnPicture(std::move(p));
}

void VideoDecoder::convertAudio(const std::function<void(AudioChunk&&)>& vOnAudio) {
  double pts = seconds(mFrame->best_effort_timestamp, mAudioStream);
  // Sound up to half a second before the target is let through; after a seek to 10.0, a chunk at
  // 9.4 is dropped and one at 9.6 is kept.
  if (mDropBefore >= 0 && pts < mDropBefore - 0.5) return;
  // The resampler is built at the first frame, which tells the source's layout, format and rate.
  if (!mSwr) {
    AVChannelLayout out;
    av_channel_layout_default(&out, mOutChannels);
    int rc = swr_alloc_set_opts2(&mSwr, &out, AV_SAMPLE_FMT_S16, mOutRate, &mFrame->ch_layout,
                                 static_cast<AVSampleFormat>(mFrame->format), mFrame->sample_rate,
                                 0, nullptr);
    av_channel_layout_uninit(&out);
    if (rc < 0 || swr_init(mSwr) < 0) {
      swr_free(&mSwr);
      // The picture plays on without its sound.
      avcodec_free_context(&mAudio);
      mAudioStream = -1;
      return;
    }
  }
  // An upper bound per channel that includes samples the resampler still holds. 1024 samples from
  // 44100 to 48000 need room for about 1115, times the channel count in the vector.
  int room = swr_get_out_samples(mSwr, mFrame->nb_samples);
  if (room <= 0) return;
  AudioChunk c;
  c.pts = pts;
  c.samples.resize(static_cast<std::size_t>(room) * static_cast<std::size_t>(mOutChannels));
  auto* out = reinterpret_cast<std::uint8_t*>(c.samples.data());
  int n = swr_convert(mSwr, &out, room, const_cast<const std::uint8_t**>(mFrame->extended_data),
                      mFrame->nb_samples);
  // Zero is normal here: the resampler may keep the input until more arrives.
  if (n <= 0) return;
  c.samples.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(mOutChannels));
  vOnAudio(std::move(c));
}

bool VideoDecoder::seek(double vSeconds) {
  if (!mFormat || !mVideo) return false;
  vSeconds = std::max(0.0, vSeconds);
  auto ts = static_cast<std::int64_t>(vSeconds * AV_TIME_BASE);
  // With ts as the upper limit the demuxer lands at or before the target, so decoding can start
  // from a key frame and reach it. The older call is tried if this one fails.
  int rc = avformat_seek_file(mFormat, -1, INT64_MIN, ts, ts, AVSEEK_FLAG_BACKWARD);
  if (rc < 0) rc = av_seek_frame(mFormat, -1, ts, AVSEEK_FLAG_BACKWARD);
  // A stream that cannot seek plays on from where it stands.
  if (rc < 0) return false;
  // Both decoders may hold frames from the old place, or be drained; flushing discards those and
  // lets them take packets again.
  avcodec_flush_buffers(mVideo);
  if (mAudio) avcodec_flush_buffers(mAudio);
  // Initialising again empties the resampler, so no samples from before the seek run into the new
  // sound.
  if (mSwr) swr_init(mSwr);
  mDraining = false;
  mDropBefore = vSeconds;
  // Set outright, since step() only ever raises it: after going back from 90 to 10, the old 90
  // would hide a file cut short.
  mLastPts = vSeconds;
  return true;
}
