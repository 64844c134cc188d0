// The player of video parts ("Video" with a skip button, "Video2" without): loads the video
// player's artwork, places a player over the part's video area, plays the part's video with its
// subtitles in step, pauses by a click on the video, skips, and goes on at the video's end.
#pragma once

#include "PartPlayer.h"

class cOvan_VideoPlayer;

class VideoPartPlayer : public PartPlayer {
 public:
  explicit VideoPartPlayer(cOvan_Main& vActivity);

  bool fSetUp() override;
  bool fEnter(const std::string& vState) override;
  bool fDone() override;
  bool fClick(const Handle& vTarget) override;
  bool fSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override;

  // The video file of part vN of the activity vActID whose module lies in vPath.
  static std::string fVideoFile(const std::string& vPath, const std::string& vActID, int vN);

 private:
  void fPlaceVideo(const Value& vArtwork);
  void fReload();

  cOvan_VideoPlayer*& mVideo;
  // A video whose picture changes size is loaded again once; a second change is an error.
  int xRetriedPart = -1;
};
