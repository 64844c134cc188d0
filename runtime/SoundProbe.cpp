// Durations from the container, or by reading every packet where the container gives none.
#include "SoundProbe.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include "Error.h"

double SoundProbe::duration(const std::string& vPath) {
  if (auto it = mCache.find(vPath); it != mCache.end()) return it->second;
  AVFormatContext* ctx = nullptr;
  if (avformat_open_input(&ctx, vPath.c_str(), nullptr, nullptr) != 0)
    throw Error("sound " + vPath + ": cannot be opened");
  double ms = -1;
  if (avformat_find_stream_info(ctx, nullptr) >= 0) {
    if (ctx->duration > 0) ms = static_cast<double>(ctx->duration) * 1000.0 / AV_TIME_BASE;
    int stream = av_find_best_stream(ctx, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (ms < 0 && stream >= 0) {
      AVRational tb = ctx->streams[stream]->time_base;
      std::int64_t end = 0;
      AVPacket* pkt = av_packet_alloc();
      while (av_read_frame(ctx, pkt) >= 0) {
        if (pkt->stream_index == stream && pkt->pts != AV_NOPTS_VALUE)
          end = std::max(end, pkt->pts + pkt->duration);
        av_packet_unref(pkt);
      }
      av_packet_free(&pkt);
      ms = static_cast<double>(end) * av_q2d(tb) * 1000.0;
    }
    if (stream < 0) ms = -1;
  }
  avformat_close_input(&ctx);
  if (ms < 0) throw Error("sound " + vPath + ": no audio stream");
  mCache[vPath] = ms;
  return ms;
}
