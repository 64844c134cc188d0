// The drag-and-drop seam over the runtime's drags and hit tests.
#include "DragAndDrop.h"

#include "Error.h"
#include "Scene.h"
#include "cDisplayObject.h"
#include "cSys.h"

namespace {

cDisplayObject& wrapperOf(const Handle& vElement, const char* vWhat) {
  auto* wrapper = vElement.as<cDisplayObject>();
  if (!wrapper)
    throw Error(std::string("DragAndDrop.") + vWhat + " " +
                (vElement ? vElement.element()->name() : std::string("(none)")) +
                " has no wrapper to drag");
  return *wrapper;
}

}  // namespace

void DragAndDrop::fPickUp(cObject* vReceiver, const Handle& vImage, bool vCentred) {
  cDisplayObject& image = wrapperOf(vImage, "fPickUp");
  // The image's own parent is the space it moves in: a part clip placed anywhere in the
  // activity still puts the image under the pointer.
  Element* parent = vImage.element()->parent();
  const Point pointer = cSys::pMousePos();
  Point at = parent ? parent->globalToLocal(pointer) : pointer;
  if (vCentred) {
    // The centre of what the image draws, whatever its origin, in the same space.
    const Rect box = vImage.element()->boundsIn(parent);
    at = {at.x - (box.x + box.width / 2 - image.pX()),
          at.y - (box.y + box.height / 2 - image.pY())};
  }
  image.pPos(at);
  image.fRaiseToTop();
  image.pVisible(true);
  fStart(vReceiver, vImage);
}

void DragAndDrop::fStart(cObject* vReceiver, const Handle& vElement) {
  cDisplayObject& element = wrapperOf(vElement, "fStart");
  cSys::fStartDrag(vReceiver, cBase::Signal_Drag, cBase::Signal_Drop,
                   cSys::fGetDefinition(cBase::UI_CursorDrag), &element);
}

void DragAndDrop::fFollow() {
  if (auto* dragged = dynamic_cast<cDisplayObject*>(cSys::pDrag())) {
    const Point old = cSys::pDragOldPos(), offset = cSys::pDragOffset();
    dragged->pPos({old.x + offset.x, old.y + offset.y});
  }
}

void DragAndDrop::fDrop(const Handle& vImage) {
  cSys::fEndDrag();
  Scene::fShow(vImage, false);
}

bool DragAndDrop::fUnderPointer(const Handle& vTarget) {
  if (!vTarget) return false;
  const ElementPtr& target = vTarget.element();
  const ElementPtr hitArea = target->isContainer() ? target->childByName("mcHitArea") : nullptr;
  return (hitArea ? hitArea : target)->hitTest(cSys::pMousePos(), true);
}

Handle DragAndDrop::fTargetUnderPointer(const std::vector<Handle>& vTargets) {
  for (const auto& target : vTargets)
    if (fUnderPointer(target)) return target;
  return {};
}

void DragAndDrop::fReturnHome(const Handle& vImage, const Handle& vHotSpot) {
  Scene::fShow(vImage, false);
  Scene::fShow(vHotSpot, true);
}
