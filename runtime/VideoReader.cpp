// The reader thread: a bounded queue of decoded pictures and sound, seeks by serial.
#include "VideoReader.h"

#include <algorithm>

namespace {
// A few pictures ahead: enough to ride over a slow packet, little memory at 640 by 360.
constexpr std::size_t kPicturesAhead = 6;
constexpr double kSoundAheadS = 3.0;
constexpr double kEpsilonS = 0.001;
// FFmpeg waits for network bytes in slices of 100 ms and asks between them whether to give up.
// Two asks in a row this far apart, with no work of the reader's between, are a host that sends
// nothing; one such gap may be a slow answer or a busy machine.
constexpr auto kSilentGap = std::chrono::milliseconds(80);
constexpr int kSilentGaps = 2;
}  // namespace

VideoReader::VideoReader(std::string vUrl, bool vPictures, int vAudioRate, int vAudioChannels,
                         double vReadTimeoutS) {
  mThread = std::thread(&VideoReader::run, this, std::move(vUrl), vPictures, vAudioRate,
                        vAudioChannels, vReadTimeoutS);
}

VideoReader::~VideoReader() {
  mQuit = true;
  mChanged.notify_all();
  if (mThread.joinable()) mThread.join();
}

VideoReader::Status VideoReader::status() const {
  std::lock_guard lock(mMutex);
  return mStatus;
}

std::string VideoReader::why() const {
  std::lock_guard lock(mMutex);
  return mWhy;
}

VideoReader::Info VideoReader::info() const {
  std::lock_guard lock(mMutex);
  return mInfo;
}

double VideoReader::endTime() const {
  std::lock_guard lock(mMutex);
  return mEndTime;
}

bool VideoReader::interrupted() {
  auto now = std::chrono::steady_clock::now();
  mLongGaps = now - mLastAsk >= kSilentGap ? mLongGaps + 1 : 0;
  mLastAsk = now;
  const bool silent = mLongGaps >= kSilentGaps;
  bool changed = false;
  {
    std::lock_guard lock(mMutex);
    changed = silent != mNetworkSilent;
    mNetworkSilent = silent;
  }
  if (changed) mChanged.notify_all();
  return mQuit.load();
}

void VideoReader::restartGap() {
  mLastAsk = std::chrono::steady_clock::now();
}

bool VideoReader::soundDrained() const {
  std::lock_guard lock(mMutex);
  return mStatus == Status::Ended && mSound.empty();
}

void VideoReader::waitOpened() {
  std::unique_lock lock(mMutex);
  mChanged.wait(lock, [this] { return mStatus != Status::Opening || mNetworkSilent; });
}

double VideoReader::queuedSoundSeconds() const {
  if (mRate <= 0 || mChannels <= 0) return 0;
  std::size_t n = 0;
  for (const auto& c : mSound) n += c.samples.size();
  n -= std::min(n, mSoundOffset);
  return static_cast<double>(n) / mChannels / mRate;
}

bool VideoReader::full() const {
  // Sound alone may run ahead of a picture that is still to come, but not without bound.
  double sound = queuedSoundSeconds();
  return mPictures.size() >= kPicturesAhead || (sound >= kSoundAheadS && !mPictures.empty()) ||
         sound >= 4 * kSoundAheadS;
}

void VideoReader::run(std::string vUrl, bool vPictures, int vAudioRate, int vAudioChannels,
                      double vReadTimeoutS) {
  VideoDecoder decoder;
  restartGap();
  bool ok = decoder.open(
      vUrl, [this] { return interrupted(); }, vReadTimeoutS);
  if (ok) {
    decoder.setAudioOutput(vAudioRate, vAudioChannels);
    decoder.setDecodePictures(vPictures);
  }
  {
    std::lock_guard lock(mMutex);
    if (!ok) {
      mStatus = Status::Failed;
      mWhy = decoder.why();
    } else {
      mStatus = Status::Reading;
      mInfo = {decoder.duration(), decoder.width(), decoder.height(), decoder.frameInterval(),
               decoder.hasAudio()};
      mRate = decoder.hasAudio() ? vAudioRate : 0;
      mChannels = vAudioChannels;
    }
  }
  mChanged.notify_all();
  if (!ok) return;

  std::uint64_t serial = 0;
  auto onPicture = [&](VideoPicture&& p) {
    auto picture = std::make_shared<const VideoPicture>(std::move(p));
    std::lock_guard lock(mMutex);
    if (serial == mSerial) mPictures.push_back(std::move(picture));
  };
  auto onSound = [&](AudioChunk&& c) {
    std::lock_guard lock(mMutex);
    if (serial == mSerial) mSound.push_back(std::move(c));
  };
  while (!mQuit) {
    {
      std::unique_lock lock(mMutex);
      mChanged.wait(lock, [this] {
        return mQuit || mSeekPending || (mStatus == Status::Reading && !full());
      });
      if (mQuit) return;
      if (mSeekPending) {
        mSeekPending = false;
        serial = mSerial;
        double to = mSeekTo;
        lock.unlock();
        restartGap();
        decoder.seek(to);
        lock.lock();
        if (mStatus == Status::Ended) mStatus = Status::Reading;
        continue;
      }
    }
    restartGap();
    VideoDecoder::Step step = decoder.step(onPicture, onSound);
    if (step == VideoDecoder::Step::More) {
      mChanged.notify_all();
      continue;
    }
    {
      std::lock_guard lock(mMutex);
      if (serial == mSerial && !mSeekPending) {
        mStatus = step == VideoDecoder::Step::End ? Status::Ended : Status::Failed;
        mWhy = decoder.why();
        mEndTime = decoder.lastTime() + decoder.frameInterval();
      }
    }
    mChanged.notify_all();
    if (step == VideoDecoder::Step::Failed) return;
  }
}

std::shared_ptr<const VideoPicture> VideoReader::pictureAt(double vSeconds, bool vWait) {
  std::shared_ptr<const VideoPicture> taken;
  std::unique_lock lock(mMutex);
  for (;;) {
    while (!mPictures.empty() && mPictures.front()->pts <= vSeconds + kEpsilonS) {
      taken = std::move(mPictures.front());
      mPictures.pop_front();
      mChanged.notify_all();
    }
    // Nothing more is due by vSeconds once a later picture waits or the reader has stopped.
    bool known = !mPictures.empty() || mStatus != Status::Reading;
    if (!vWait || (known && !mSeekPending) || mNetworkSilent) break;
    mChanged.wait(lock);
  }
  return taken;
}

void VideoReader::seek(double vSeconds) {
  {
    std::lock_guard lock(mMutex);
    ++mSerial;
    mSeekPending = true;
    mSeekTo = vSeconds;
    mPictures.clear();
    mSound.clear();
    mSoundOffset = 0;
    if (mStatus == Status::Ended) mStatus = Status::Reading;
  }
  mSoundTime = -1;
  mChanged.notify_all();
}

void VideoReader::mixInto(std::int16_t* vOut, int vFrames, double vVolume) {
  if (!mSoundRunning) return;
  // Nobody holds the lock for longer than a queue's push or pop, never over a read or a decode:
  // waiting for it costs the audio thread less than a buffer of silence would cost the ear.
  std::unique_lock lock(mMutex);
  if (mRate <= 0) return;
  std::size_t want = static_cast<std::size_t>(vFrames) * static_cast<std::size_t>(mChannels);
  std::size_t done = 0;
  int gain = static_cast<int>(std::clamp(vVolume, 0.0, 1.0) * 256);
  double time = -1;
  while (done < want && !mSound.empty()) {
    AudioChunk& c = mSound.front();
    std::size_t n = std::min(want - done, c.samples.size() - mSoundOffset);
    for (std::size_t i = 0; i < n; ++i) {
      int v = vOut[done + i] + c.samples[mSoundOffset + i] * gain / 256;
      vOut[done + i] = static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
    }
    done += n;
    mSoundOffset += n;
    time = c.pts + static_cast<double>(mSoundOffset) / mChannels / mRate;
    if (mSoundOffset >= c.samples.size()) {
      mSound.pop_front();
      mSoundOffset = 0;
    }
  }
  if (time >= 0) mSoundTime = time;
  lock.unlock();
  mChanged.notify_all();
}
