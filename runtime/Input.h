// Pointer and keyboard input: the element under the pointer (pick), the pressed element, the
// keyboard focus and its tab order, and the drag that follows the pointer.
#pragma once

#include <memory>
#include <string>

#include "Node.h"
#include "cSys.h"

class cObject;
class Runtime;

class Input {
 public:
  explicit Input(Runtime& vRuntime) : mRuntime(vRuntime) {}

  // Input, in stage coordinates.
  void pointerMove(Point vStage);
  void pointerDown(Point vStage);
  void pointerUp(Point vStage);
  void keyDown(const std::string& vKey, const std::string& vText);
  void keyUp(const std::string& vKey);
  Point mouse() const { return mMouse; }
  const std::shared_ptr<Node>& over() const { return mOver; }
  const std::shared_ptr<Node>& down() const { return mDown; }
  const std::shared_ptr<Node>& focus() const { return mFocus; }
  void setFocus(const std::shared_ptr<Node>& vNode);
  // The element that takes pointer input at a stage point.
  std::shared_ptr<Node> pick(Point vStage) const;

  void startDrag(cObject* vTarget, const std::string& vDrag, const std::string& vDrop,
                 const Definition& vCursor, cObject* vElement);
  void endDrag() { mDrag = {}; }
  cObject* dragObject() const { return mDrag.active ? mDrag.element : nullptr; }
  Point dragOldPos() const { return mDrag.oldPos; }
  Point dragOffset() const;

  // vChild left the tree: the pointer and the focus no longer rest on anything inside it.
  void childLeft(const Node& vChild);
  // vObject is being destroyed: a drag of it or for it ends.
  void purge(const cObject* vObject);
  // Forgets the pointer, the focus and the drag (the stage is going).
  void clear();

 private:
  struct Drag {
    bool active = false;
    cObject* target = nullptr;
    cObject* element = nullptr;
    std::string drag, drop;
    Point oldPos, startMouse;
  };

  std::shared_ptr<Node> pickIn(const std::shared_ptr<Node>& vContainer, Point vLocal) const;
  void sendPointer(const std::shared_ptr<Node>& vNode, const std::string& vSignal);
  // The focus to the next element of the tab order (Tab).
  void moveFocusOn();

  Runtime& mRuntime;
  Drag mDrag;
  Point mMouse;
  std::shared_ptr<Node> mOver, mDown, mFocus;
};
