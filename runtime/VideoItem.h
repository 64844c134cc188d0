// Video frames in the scheduler's list: ticks one playing video at its pace while the video
// lives; the video's owner holds it, this item only looks at it.
#pragma once

#include <memory>

#include "DueItem.h"

class VideoPlayback;

class VideoItem final : public DueItem {
 public:
  VideoItem(cObject* vTarget, std::weak_ptr<VideoPlayback> vPlayback, double vDue)
      : DueItem(Kind::Video, vTarget, "", vDue), mPlayback(std::move(vPlayback)) {}
  void fire(Scheduler& vScheduler) override;
  bool forget(const cObject* vObject) override;
  bool plays(const VideoPlayback* vPlayback) const;

 private:
  std::weak_ptr<VideoPlayback> mPlayback;
};
