// A video's tick: the video says when it wants the next one, or that it is done.
#include "VideoItem.h"

#include "Scheduler.h"
#include "VideoPlayback.h"

void VideoItem::fire(Scheduler& vScheduler) {
  auto playback = mPlayback.lock();
  double next = playback ? playback->tick(vScheduler.now()) : -1;
  if (next < 0)
    ended = true;
  else
    due = next;
}

bool VideoItem::forget(const cObject* vObject) {
  if (target != vObject) return false;
  if (auto playback = mPlayback.lock()) playback->forgetTarget();
  return true;
}

bool VideoItem::plays(const VideoPlayback* vPlayback) const {
  auto playback = mPlayback.lock();
  return playback.get() == vPlayback;
}
