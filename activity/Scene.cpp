// The shared artwork operations of the activities.
#include "Scene.h"

#include "cButton.h"
#include "cDisplayObject.h"
#include "cString.h"

// Acts on artwork through handles and does nothing when a handle is empty. Showing and stopping
// work on the element itself, while selecting and enabling go through its wrapper, so an element
// without a wrapper of the needed kind is left as it is.
void Scene::fShow(const Handle& vElement, bool vVisible) {
  if (vElement) vElement.element()->setVisible(vVisible);
}

void Scene::fShowAll(const std::vector<Handle>& vElements, bool vVisible) {
  for (const auto& e : vElements) fShow(e, vVisible);
}

void Scene::fSelect(const Handle& vElement, bool vSelected) {
  if (auto* button = vElement.as<cButton>()) button->pSelected(vSelected);
}

void Scene::fEnable(const Handle& vElement, bool vEnabled) {
  if (auto* wrapper = vElement.as<cDisplayObject>()) wrapper->pEnabled(vEnabled);
}

void Scene::fStopAtFirstFrame(const Handle& vElement) {
  if (vElement) vElement.element()->gotoFrame(1, false);
}

void Scene::fRest(const std::vector<Handle>& vClips) {
  for (const auto& clip : vClips) {
    fStopAtFirstFrame(clip);
    fShow(clip, false);
  }
}

// The handle is tested first, since an empty one has no element to name.
std::string Scene::fSuffix(const Handle& vElement) {
  return vElement ? cString::fSuffix(vElement.element()->name()) : std::string();
}

bool Scene::fVisible(const Handle& vElement) {
  return vElement && vElement.element()->visible();
}
