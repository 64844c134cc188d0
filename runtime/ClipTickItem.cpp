// The clip tick: advances every clip that plays by itself, then waits one frame.
#include "ClipTickItem.h"

#include <memory>
#include <vector>

#include "Node.h"
#include "Runtime.h"

void ClipTickItem::setPlaying(Scheduler& vScheduler, Node* vClip, bool vPlaying) {
  if (vPlaying) {
    if (mPlaying.empty()) due = vScheduler.now() + vScheduler.runtime().clipInterval();
    mPlaying.insert(vClip);
  } else {
    mPlaying.erase(vClip);
    if (mPlaying.empty()) due = kNever;
  }
}

void ClipTickItem::clear() {
  mPlaying.clear();
  due = kNever;
}

void ClipTickItem::fire(Scheduler& vScheduler) {
  // A clip's frame may stop or start others: the tick walks the clips that played when it came.
  std::vector<std::shared_ptr<Node>> clips;
  clips.reserve(mPlaying.size());
  for (Node* n : mPlaying) clips.push_back(std::static_pointer_cast<Node>(n->shared_from_this()));
  for (auto& c : clips)
    if (c->playing()) c->advancePlaying();
  due = mPlaying.empty() ? kNever : due + vScheduler.runtime().clipInterval();
}
