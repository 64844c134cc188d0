// The wrapper of a timeline clip: frames from 1, frame labels, and going to a frame or label to
// play or stop there. Built stopped: no clip plays on its own unless told to.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cSprite.h"

class cMovieClip : public cSprite {
 public:
  explicit cMovieClip(const ElementPtr& vElement);

  int pCurrentFrame() const { return mPeer->currentFrame(); }
  // Goes to vFrame and stops there.
  void pCurrentFrame(int vFrame) { mPeer->gotoFrame(vFrame, false); }
  int pTotalFrames() const { return mPeer->totalFrames(); }
  // The label of the current frame or of the nearest earlier frame with one; empty when none.
  std::optional<std::string> pCurrentLabel() const;
  // The labels in frame order.
  const std::vector<FrameLabel>& pCurrentLabels() const { return mPeer->labels(); }

  bool fHasLabel(const std::string& vLabel) const;
  // The frame of the first label vLabel; raises
  // "cMovieClip.fGetLabelFrame() no <label> in <clip>" when there is none.
  int fGetLabelFrame(const std::string& vLabel) const;
  // The names of the labels on vFrame (0: the current frame), in label order.
  std::vector<std::string> fGetFrameLabels(int vFrame = 0) const;

  // Play from, or stop at, the current frame, a frame number or a label.
  void fPlay() { mPeer->gotoFrame(pCurrentFrame(), true); }
  void fPlay(int vFrame) { mPeer->gotoFrame(vFrame, true); }
  void fPlay(const std::string& vLabel) { mPeer->gotoFrame(fGetLabelFrame(vLabel), true); }
  void fStop() { mPeer->gotoFrame(pCurrentFrame(), false); }
  void fStop(int vFrame) { mPeer->gotoFrame(vFrame, false); }
  void fStop(const std::string& vLabel) { mPeer->gotoFrame(fGetLabelFrame(vLabel), false); }
};
