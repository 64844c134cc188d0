// A timeline player: moves a clip one frame per tick of its module's frame rate towards a frame,
// and answers once there (a move to one frame answers in the next pass, once it is wrapped).
#pragma once

#include <memory>

#include "DueItem.h"

class Node;

class PlayerItem final : public DueItem {
 public:
  PlayerItem(cObject* vTarget, std::string vSignal, std::shared_ptr<Node> vClip, int vTo, int vStep,
             double vInterval, double vDue)
      : DueItem(Kind::Player, vTarget, std::move(vSignal), vDue),
        mClip(std::move(vClip)),
        mTo(vTo),
        mStep(vStep),
        mInterval(vInterval) {}
  void fire(Scheduler& vScheduler) override;
  const Node* clip() const { return mClip.get(); }

 private:
  std::shared_ptr<Node> mClip;
  int mTo;
  int mStep;  // 0: already on its frame
  double mInterval;
};
