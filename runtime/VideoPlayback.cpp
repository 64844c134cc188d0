// A video stream on the loop: the clock it follows (the sound when it has sound, the loop's
// clock otherwise), the picture it shows, and its status events as deferred signals.
#include "VideoPlayback.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "Json.h"
#include "Runtime.h"
#include "VideoAudio.h"
#include "VideoTrace.h"

namespace fs = std::filesystem;

namespace {
// The tick while a picture may change, and while the video waits (paused, ended, opening).
constexpr double kPlayingTickMs = 10;
constexpr double kWaitingTickMs = 50;

std::string secondsText(double vSeconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", vSeconds);
  return text;
}

// A text shorter than vStart compares as unequal, so no length check is needed.
bool startsWith(const std::string& vText, const std::string& vStart) {
  return vText.compare(0, vStart.size(), vStart) == 0;
}

// vFile must already be canonical, since lexically_relative compares names without touching the
// disk. Against /course, /course/a.mp4 gives a.mp4 and is accepted; /course2/a.mp4 gives
// ../course2/a.mp4 and is refused, where a plain prefix test would let it in.
bool inside(const fs::path& vFile, const std::string& vFolder) {
  if (vFolder.empty()) return false;
  std::error_code ec;
  fs::path base = fs::weakly_canonical(fs::path(vFolder), ec);
  if (ec) return false;
  auto rel = vFile.lexically_relative(base);
  return !rel.empty() && *rel.begin() != ".." && !rel.is_absolute();
}
}  // namespace

VideoPlayback::VideoPlayback(Runtime& vRuntime, cObject* vTarget, std::string vStatus,
                             std::string vMetaData)
    : mRuntime(vRuntime),
      mTarget(vTarget),
      mStatusSignal(std::move(vStatus)),
      mMetaSignal(std::move(vMetaData)) {}

VideoPlayback::~VideoPlayback() {
  // The reader must leave the mixer before it is destroyed, which the unique_ptr alone would not
  // see to.
  stopReader();
}

std::string VideoPlayback::admit(const std::string& vUrl, const std::string& vCourse,
                                 const std::string& vStorage) {
  if (startsWith(vUrl, "http://") || startsWith(vUrl, "https://")) return vUrl;
  std::string path = startsWith(vUrl, "file://") ? vUrl.substr(7) : vUrl;
  // Anything else with a scheme ("concat:", "subfile,", "udp://") is not a file of ours.
  if (path.empty() || path.find(':') != std::string::npos || path.find('|') != std::string::npos)
    return "";
  std::error_code ec;
  // Symbolic links and ".." are resolved before the folder test, so a path is judged by where it
  // leads.
  fs::path real = fs::weakly_canonical(fs::path(path), ec);
  if (ec || !(inside(real, vCourse) || inside(real, vStorage))) return "";
  // The file protocol by name, so that the demuxer never reads the path as another protocol.
  return "file:" + real.string();
}

void VideoPlayback::attach(const ElementPtr& vDisplay) {
  auto node = std::static_pointer_cast<Node>(vDisplay);
  // An element of another kind leaves the video without a display. The pointer is weak, so the
  // video does not keep its node alive.
  mDisplay = node && node->kind() == ElementKind::Video ? node : nullptr;
}

void VideoPlayback::status(const std::string& vCode) {
  if (mTarget) mRuntime.dispatch(mTarget, mStatusSignal, Value(vCode), true);
}

void VideoPlayback::stopReader() {
  if (!mReader) return;
  // The mixer was given the bare pointer, so it must let go before reset() destroys the reader.
  // The reader's destructor joins its thread and can wait for a read to give up.
  if (mSounding) VideoAudio::get().remove(mReader.get());
  mSounding = false;
  mReader.reset();
}

void VideoPlayback::play(const std::string& vUrl) {
  VideoTrace::get().line("load", "url=" + vUrl);
  mTraceFirst = true;
  mTraceDrawn = false;
  // The old stream's tick and reader go before any state is reset. close() also clears mPlaying,
  // so a refused URL leaves the video not playing and without a reader.
  close();
  std::string open =
      admit(vUrl, mRuntime.settings().get("course"), mRuntime.settings().get("storage"));
  mStopped = false;
  mOpened = false;
  mSizeTold = false;
  mPosition = mBasePosition = 0;
  mBaseTime = mRuntime.clock().now();
  if (open.empty()) {
    mRuntime.trace("video " + vUrl + " refused: only http(s) and files of the course or storage");
    status(Status_NotFound);
    return;
  }
  int rate = 0, channels = 0;
  // A virtual clock plays silently: its time is the test's, not the sound card's.
  bool sound = !mRuntime.clock().isVirtual() && VideoAudio::output(rate, channels);
  // Without a display the reader decodes no pictures, only sound if there is an output.
  bool pictures = mRuntime.display() != nullptr;
  // The reader opens the URL on its own thread, so play() does not wait; a later tick() finds out
  // whether it worked.
  mReader = std::make_unique<VideoReader>(open, pictures, sound ? rate : 0, channels, ReadTimeoutS);
  mPlaying = true;
  status(Status_PlayStart);
  // shared_from_this requires that a shared_ptr owns this object; the VideoItem that ticks it
  // holds only a weak one.
  mRuntime.startVideo(mTarget, shared_from_this());
}

void VideoPlayback::opened() {
  mOpened = true;
  mInfo = mReader->info();
  // Whether there is sound is known only after opening, so the reader joins the mixer here, with
  // the volume set so far.
  if (mInfo.hasAudio) {
    VideoAudio::get().add(mReader.get(), mVolume);
    mSounding = true;
    mReader->setSoundRunning(mPlaying);
  }
  VideoTrace::get().line("open", "duration=" + secondsText(mInfo.duration) +
                                     " width=" + std::to_string(mInfo.width) +
                                     " height=" + std::to_string(mInfo.height));
  Json meta(
      Json::Object{{"duration", mInfo.duration}, {"width", mInfo.width}, {"height", mInfo.height}});
  if (mTarget) mRuntime.dispatch(mTarget, mMetaSignal, Value(meta), true);
  status(Status_BufferFull);
  // The clock counts from here, not from play(): if opening took 2 s, the video still starts at 0.
  mBaseTime = mRuntime.clock().now();
}

void VideoPlayback::pause() {
  if (!mPlaying) return;
  // The position must be taken before mPlaying is cleared, because clockPosition() returns the
  // stored value once the video is not playing.
  mPosition = clockPosition(mRuntime.clock().now());
  mPlaying = false;
  if (mReader) mReader->setSoundRunning(false);
  status(Status_Paused);
}

void VideoPlayback::resume() {
  // After the end, mStopped blocks this until a seek clears it.
  if (mPlaying || !mReader || mStopped) return;
  mPlaying = true;
  // The clock starts afresh from the held position: after a minute's pause at 12.5 the video goes
  // on at 12.5, not 72.5.
  mBasePosition = mPosition;
  mBaseTime = mRuntime.clock().now();
  if (mReader) mReader->setSoundRunning(true);
  status(Status_Resumed);
  mRuntime.startVideo(mTarget, shared_from_this());
}

void VideoPlayback::seek(double vSeconds) {
  if (!mReader) return;
  double to = std::max(0.0, vSeconds);
  // A duration of 0 means unknown, so only then is there no upper limit.
  if (mInfo.duration > 0) to = std::min(to, mInfo.duration);
  mReader->seek(to);
  mPosition = mBasePosition = to;
  mBaseTime = mRuntime.clock().now();
  // Lets a video that had ended report its end again. mPlaying is untouched, so a paused video
  // stays paused at the new place.
  mStopped = false;
  status(Status_SeekDone);
  mRuntime.startVideo(mTarget, shared_from_this());
}

void VideoPlayback::close() {
  mRuntime.endVideo(this);
  stopReader();
  mPlaying = false;
}

void VideoPlayback::setVolume(double vVolume) {
  // The volume is kept even while nothing sounds; opened() passes it on later.
  mVolume = std::clamp(vVolume, 0.0, 1.0);
  if (mSounding) VideoAudio::get().setVolume(mReader.get(), mVolume);
}

double VideoPlayback::heardTime() const {
  if (!mSounding || !mReader || mReader->soundDrained()) return -1;
  return VideoAudio::get().heardTime(mReader.get());
}

double VideoPlayback::clockPosition(double vNow) {
  if (!mPlaying) return mPosition;
  // The sound leads while it plays; past its end (or before it starts) the loop's clock goes on
  // from where the sound left the picture.
  if (double heard = heardTime(); heard >= 0) {
    // Each reading of the sound moves the base, so the clock takes over without a jump. If 8.0 s
    // was last heard at loop time 20000 and the sound then drains, the position at 20500 is 8.0 +
    // 500 / 1000 = 8.5.
    mBasePosition = heard;
    mBaseTime = vNow;
  }
  return mBasePosition + (vNow - mBaseTime) / 1000.0;
}

void VideoPlayback::traceShown(const VideoPicture& vPicture) {
  VideoTrace& trace = VideoTrace::get();
  if (!trace.on()) return;
  const double heard = mPlaying ? heardTime() : -1;
  trace.line("picture", "pts=" + secondsText(vPicture.pts) +
                            " audio=" + (heard >= 0 ? secondsText(heard) : std::string("none")) +
                            " playing=" + (mPlaying ? "1" : "0"));
  if (mTraceFirst) {
    mTraceFirst = false;
    mTraceDrawn = true;
  }
}

double VideoPlayback::tick(double vNow) {
  if (mTraceDrawn) {
    mTraceDrawn = false;
    VideoTrace::get().line("drawn");
  }
  // A negative answer makes the VideoItem mark itself as ended.
  if (!mReader) return -1;
  // On a virtual clock the tick waits for the reader, so the picture shown depends on the clock's
  // time and not on decoding speed.
  bool exact = mRuntime.clock().isVirtual();
  if (!mOpened) {
    if (exact) mReader->waitOpened();
    VideoReader::Status s = mReader->status();
    if (s == VideoReader::Status::Opening) return vNow + kPlayingTickMs;
    if (s == VideoReader::Status::Failed) {
      // The reason is read first, because stopReader() destroys the reader that holds it.
      mRuntime.trace("video cannot be played: " + mReader->why());
      stopReader();
      status(Status_NotFound);
      return -1;
    }
    opened();
  }
  mPosition = clockPosition(vNow);
  // The loop's clock can run on past the end, so the position is held at a known duration.
  if (mInfo.duration > 0) mPosition = std::min(mPosition, mInfo.duration);
  // Takes the latest picture due by now and skips older ones; null means nothing new, and the
  // display keeps what it has.
  if (auto picture = mReader->pictureAt(mPosition, exact)) {
    if (!mSizeTold && (picture->width != mInfo.width || picture->height != mInfo.height)) {
      mSizeTold = true;
      status(Status_SizeChanged);
    }
    if (auto display = mDisplay.lock()) {
      // The trace reads the picture, so it must come before the move.
      traceShown(*picture);
      display->setVideoPicture(std::move(picture));
    }
  }
  // Asked again because the reader's thread may have ended or failed since the check above.
  VideoReader::Status s = mReader->status();
  if (s == VideoReader::Status::Failed) {
    mRuntime.trace("video cannot be played: " + mReader->why());
    stopReader();
    mPlaying = false;
    status(Status_NotFound);
    return -1;
  }
  // Ended means all is decoded, not that all was shown, so the stop waits until the position
  // reaches the earlier of the last decoded time and the duration. With 9.8 decoded of 10, it
  // comes at 9.8; the 1e18 stands in for an unknown duration.
  if (s == VideoReader::Status::Ended && mPlaying && !mStopped &&
      mPosition + 1e-3 >=
          std::min(mReader->endTime(), mInfo.duration > 0 ? mInfo.duration : 1e18)) {
    mStopped = true;
    mPlaying = false;
    mReader->setSoundRunning(false);
    VideoTrace::get().line("end", "position=" + secondsText(mPosition));
    status(Status_PlayStop);
  }
  // A paused or finished video keeps ticking at the slower pace, so a picture from a later seek
  // still gets shown.
  return vNow + (mPlaying ? kPlayingTickMs : kWaitingTickMs);
}
