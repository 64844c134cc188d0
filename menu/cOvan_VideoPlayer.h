// The video player: plays one video from a file or a URL inside an area of its owner's scene
// and reports its readiness, progress, pauses and end to that owner.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Json.h"
#include "VideoStream.h"
#include "cModule.h"
#include "cMovieClip.h"

class cOvan_VideoPlayer : public cModule {
 public:
  static inline const std::string ClassName = "cOvan_VideoPlayer";

  static inline const std::string State_Idle = "Idle";
  static inline const std::string State_LoadVideo = "LoadVideo";
  static inline const std::string State_PlayVideo = "PlayVideo";
  static inline const std::string State_PauseVideo = "PauseVideo";
  static inline const std::string State_StopVideo = "StopVideo";

  // Signals to the owner.
  static inline const std::string Signal_Update_Video_Progress = "Update_Video_Progress";
  static inline const std::string Signal_Video_Paused = "Video_Paused";
  static inline const std::string Signal_Video_Playing = "Video_Playing";
  static inline const std::string Signal_Video_Error = "Video_Error";
  static inline const std::string Signal_Retry_Video = "Retry_Video";
  // The stream's answers to the player.
  static inline const std::string Signal_Video_Status = "Video_Status";
  static inline const std::string Signal_Video_MetaData = "Video_MetaData";

  // The progress report interval in milliseconds.
  static constexpr double DISPLAY_TIMER_UPDATE_DELAY = 10;
  // A video whose metadata has not come this long after its load, or after this many 1000 ms
  // waits to play, cannot be played.
  static constexpr double MetaDataTimeoutMs = 15000;
  static constexpr int MetaDataWaits = 15;
  static inline const std::string Signal_MetaData_Timeout = "MetaData_Timeout";

  // Answers a streaming server's bandwidth checks.
  class Client {
   public:
    double onBWCheck() const { return 0; }
    void onBWDone() const {}
  };

  // vArtwork: the loaded "VideoPlayer" module root; vRoot: the owner; vHolder: the area.
  cOvan_VideoPlayer(const ElementPtr& vArtwork, cObject* vRoot, cMovieClip* vHolder,
                    bool vScale = true, bool vLive = false);
  void fDtor() override;

  void fLoadVideo(const std::string& vVideo);
  void fPlayVideo();
  void fPauseVideo();
  void fStopVideo();
  // vPercentage: a fraction from 0 to 1 of the duration.
  void fSeekVideo(double vPercentage);

  bool pPaused() const { return mPaused; }
  bool pStopped() const { return mStopped; }
  double pTotalTimes() const;
  const std::string& pVideo() const { return mVideo; }
  void pVideo(const std::string& v) { mVideo = v; }
  const std::string& pState() const { return mState; }
  void pState(const std::string& v);

  // The video's metadata: duration (seconds), width, height.
  void onMetaData(const Json& vInfo);

  bool fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override;

 protected:
  std::string mState = State_Idle;
  cObject* mRoot;
  cMovieClip* mHolder;
  std::string mVideo;
  bool mScale;
  std::optional<std::string> mServer;
  std::optional<Json> mMetaData;
  bool mPaused = false;
  bool mStopped = true;
  bool mFirstTime = true;
  std::string mOS;
  bool mConnected = false;
  std::shared_ptr<VideoStream> mStream;

 private:
  void fConnect();
  void fOnStatus(const std::string& vCode);
  void fOnDone();
  void fReady();
  // No metadata came in time: the video cannot be played.
  void fGiveUp();
  void fReportProgress();
  void fToOwner(const std::string& vSignal, const Value& vData = {});
  // Every entry of StopVideo answers the owner once, however many ends the stream reports.
  bool xDoneSent = false;
  // The load's "Done" came before the metadata: the owner hears it once the metadata is in.
  bool xReadyOnMetaData = false;
  int xMetaDataWaits = 0;
  Client xClient;
};
