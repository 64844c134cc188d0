// What a display element asks of the stage it stands on: a redraw, the tick of clips that play
// by themselves, and the wrappers that follow it into and out of the tree.
#pragma once

#include <memory>

class Node;

class Stage {
 public:
  virtual void markDirty() = 0;
  virtual void setPlaying(Node* vClip, bool vPlaying) = 0;
  virtual void childJoined(const std::shared_ptr<Node>& vChild) = 0;
  virtual void childLeaving(const std::shared_ptr<Node>& vChild) = 0;
  virtual void childLeft(const std::shared_ptr<Node>& vChild) = 0;
  // The stage's own root element: an element is on the stage when its tree ends there.
  virtual const Node* root() const = 0;

 protected:
  ~Stage() = default;
};
