// The loop's side of a video stream: where the picture stands on the clock, which picture the
// display shows, and the status events. Its reader thread decodes; its due item ticks it.
#pragma once

#include <memory>
#include <string>

#include "Node.h"
#include "VideoReader.h"
#include "VideoStream.h"

class Runtime;
class cObject;

class VideoPlayback final : public VideoStream, public std::enable_shared_from_this<VideoPlayback> {
 public:
  // A server that sends nothing for this long fails the video instead of holding it.
  static constexpr double ReadTimeoutS = 10;

  VideoPlayback(Runtime& vRuntime, cObject* vTarget, std::string vStatus, std::string vMetaData);
  ~VideoPlayback() override;

  void attach(const ElementPtr& vDisplay) override;
  void play(const std::string& vUrl) override;
  void pause() override;
  void resume() override;
  void seek(double vSeconds) override;
  void close() override;
  double time() const override { return mPosition; }
  void setVolume(double vVolume) override;

  // The tick: takes what the reader has, shows the picture due now, reports. Returns when it
  // wants the next tick, or a negative value when the video has nothing more to do.
  double tick(double vNow);
  // The video's target is gone: nothing reaches it any more.
  void forgetTarget() { mTarget = nullptr; }

  // Where a URL may be played from: http(s) anywhere, files only inside the course folder or
  // private storage. Returns the path or URL to open, or "" when it is refused.
  static std::string admit(const std::string& vUrl, const std::string& vCourse,
                           const std::string& vStorage);

 private:
  void status(const std::string& vCode);
  void opened();
  void stopReader();
  double clockPosition(double vNow);
  // The time of the sound being heard, or below 0 while no sound of the video plays.
  double heardTime() const;
  void traceShown(const VideoPicture& vPicture);

  Runtime& mRuntime;
  cObject* mTarget;
  std::string mStatusSignal;
  std::string mMetaSignal;
  std::weak_ptr<Node> mDisplay;
  std::unique_ptr<VideoReader> mReader;
  VideoReader::Info mInfo;
  bool mOpened = false;  // the metadata went out
  bool mPlaying = false;
  bool mStopped = false;  // the end went out
  bool mSounding = false;
  bool mSizeTold = false;
  double mPosition = 0;
  double mBaseTime = 0;  // the clock's time at mBasePosition
  double mBasePosition = 0;
  double mVolume = 1;
  // The trace's marks: no picture yet since the load; the first one went to the display on the
  // tick before (the loop has drawn it by the next).
  bool mTraceFirst = false;
  bool mTraceDrawn = false;
};
