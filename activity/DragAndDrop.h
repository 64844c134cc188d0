// Dragging an item: picked up from its hot spot onto its drag image, the image following the
// pointer in its parent's coordinates, dropped on the first target whose exact shape lies under
// the pointer, or sent back home. The match family and the menu's map drag share it.
#pragma once

#include <string>
#include <vector>

#include "Handle.h"

class cObject;

class DragAndDrop {
 public:
  // Puts vImage's origin (with vCentred, its centre) under the pointer, raises it above its
  // siblings, shows it and starts dragging it for vReceiver, which hears "Drag" on every move
  // and "Drop" on release.
  static void fPickUp(cObject* vReceiver, const Handle& vImage, bool vCentred = false);
  // Starts dragging vElement where it stands (the map), with the drag cursor.
  static void fStart(cObject* vReceiver, const Handle& vElement);
  // "Drag": the dragged element stands where it stood at the start plus the pointer's offset
  // since then, both in its parent's coordinates.
  static void fFollow();
  // Ends the drag; vImage (when given) is hidden.
  static void fDrop(const Handle& vImage = {});
  // The first of vTargets, in the order given, whose hit area lies under the pointer by exact
  // shape; the empty handle when none does.
  static Handle fTargetUnderPointer(const std::vector<Handle>& vTargets);
  // Whether the pointer lies on vTarget's "mcHitArea" child, or on vTarget itself without one.
  static bool fUnderPointer(const Handle& vTarget);
  // The item goes back: its image hidden, its hot spot shown again.
  static void fReturnHome(const Handle& vImage, const Handle& vHotSpot);
};
