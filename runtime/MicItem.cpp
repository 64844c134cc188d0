// A take's limit: the recording stops and its file is written before the answer goes.
#include "MicItem.h"

#include "Runtime.h"

void MicItem::fire(Scheduler& vScheduler) {
  cObject* answerTo = target;
  std::string answer = signal;
  vScheduler.endMic();
  vScheduler.runtime().deliver(answerTo, answer, {});
}

void MicItem::release(Scheduler& vScheduler) {
  if (MicBackend* mic = vScheduler.runtime().mic()) mic->stop();
}
