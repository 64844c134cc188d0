// The reader thread of one playing video: opens it, reads and decodes a little ahead of the
// picture shown, and keeps the decoded pictures and sound for the loop and the mixer to take.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "VideoDecoder.h"

class VideoReader {
 public:
  enum class Status { Opening, Reading, Ended, Failed };
  struct Info {
    double duration = 0;
    int width = 0;
    int height = 0;
    double frameInterval = 0.04;
    bool hasAudio = false;
  };

  // vAudioRate 0: no sound is decoded; vPictures false: pictures are not decoded either.
  VideoReader(std::string vUrl, bool vPictures, int vAudioRate, int vAudioChannels,
              double vReadTimeoutS);
  ~VideoReader();
  VideoReader(const VideoReader&) = delete;
  VideoReader& operator=(const VideoReader&) = delete;

  Status status() const;
  std::string why() const;
  Info info() const;
  // Blocks until the video is open or has failed to open, or until the network has gone silent.
  void waitOpened();
  // The latest picture due by vSeconds that was not taken before, or null. vWait: blocks until
  // the reader is past vSeconds, so that a virtual clock sees exactly the frame of its time;
  // a silent network ends the wait, as no amount of waiting on the loop brings its bytes.
  std::shared_ptr<const VideoPicture> pictureAt(double vSeconds, bool vWait);
  // The time of the last packet read, once the reader has ended.
  double endTime() const;
  void seek(double vSeconds);

  // The mixer's side: adds up to vFrames frames of sound into vOut while sound runs; answers
  // the time of the sound given. Called on the audio thread.
  void mixInto(std::int16_t* vOut, int vFrames, double vVolume);
  void setSoundRunning(bool v) { mSoundRunning = v; }
  // The time of the sound last handed to the mixer, or below 0 before any.
  double soundTime() const { return mSoundTime.load(); }
  // The reader has ended and the mixer has taken all its sound.
  bool soundDrained() const;

 private:
  void run(std::string vUrl, bool vPictures, int vAudioRate, int vAudioChannels,
           double vReadTimeoutS);
  bool full() const;
  double queuedSoundSeconds() const;
  // FFmpeg asks whether to give up at every read and between the slices of a wait for network
  // bytes; the time between two asks tells a silent host from one that sends.
  bool interrupted();
  // The reader's own waits and decoding are not the network's: the next gap counts from here.
  void restartGap();

  mutable std::mutex mMutex;
  std::condition_variable mChanged;
  Status mStatus = Status::Opening;
  std::string mWhy;
  Info mInfo;
  std::deque<std::shared_ptr<const VideoPicture>> mPictures;
  std::deque<AudioChunk> mSound;
  std::size_t mSoundOffset = 0;  // samples of the front chunk already mixed
  int mRate = 0;
  int mChannels = 0;
  double mEndTime = 0;
  std::uint64_t mSerial = 0;  // a seek starts a new serial; what an older one decoded is dropped
  bool mSeekPending = false;
  double mSeekTo = 0;
  std::atomic<bool> mQuit{false};
  std::atomic<bool> mSoundRunning{false};
  std::atomic<double> mSoundTime{-1};
  std::chrono::steady_clock::time_point mLastAsk;  // reader thread only
  int mLongGaps = 0;                               // reader thread only
  bool mNetworkSilent = false;  // the reader waits for bytes a host does not send
  std::thread mThread;
};
