// A player's tick: one frame on, then the answer when the last frame is reached.
#include "PlayerItem.h"

#include "Node.h"
#include "Runtime.h"

void PlayerItem::fire(Scheduler& vScheduler) {
  if (mStep != 0) {
    int next = mClip->currentFrame() + mStep;
    mClip->gotoFrame(next, false);
    // The frame's handlers may have ended or replaced this player.
    if (ended) return;
    bool finished = mStep > 0 ? next >= mTo : next <= mTo;
    if (!finished) {
      due += mInterval;
      return;
    }
  }
  ended = true;
  cObject* answerTo = target;
  std::string answer = signal;
  vScheduler.runtime().deliver(answerTo, answer, {});
}
