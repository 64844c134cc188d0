// A sound's turns: the next file of the list, the next round, or the answer after the last.
#include "SoundItem.h"

#include <algorithm>
#include <limits>

#include "Runtime.h"

void SoundItem::begin(Scheduler& vScheduler) {
  due = vScheduler.now() + vScheduler.probe().duration(mFiles[0]);
  play(vScheduler);
}

void SoundItem::play(Scheduler& vScheduler) {
  SoundBackend* out = vScheduler.runtime().sound();
  if (!out) return;
  // A playing file's end comes from the output; a file it cannot play keeps its timed end.
  mPlay = out->play(mFiles[mIndex]);
  if (mPlay >= 0) due = std::numeric_limits<double>::infinity();
}

void SoundItem::release(Scheduler& vScheduler) {
  SoundBackend* out = vScheduler.runtime().sound();
  if (out && mPlay >= 0) out->stop(mPlay);
}

bool SoundItem::heardEnd(int vPlay, double vNow) {
  if (mPlay != vPlay) return false;
  mPlay = -1;
  due = vNow;
  return true;
}

void SoundItem::fire(Scheduler& vScheduler) {
  ++mIndex;
  if (mIndex >= mFiles.size()) {
    mIndex = 0;
    if (mRepeats != 0 && --mRepeats == 0) {
      ended = true;
      cObject* answerTo = target;
      std::string answer = signal;
      vScheduler.runtime().deliver(answerTo, answer, {});
      return;
    }
  }
  due += std::max(vScheduler.probe().duration(mFiles[mIndex]), 1.0);
  play(vScheduler);
}
