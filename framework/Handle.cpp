// Handles: a wrapper's element comes from its peer, or from the runtime's registry.
#include "Handle.h"

#include "cDisplayObject.h"
#include "cSys.h"

Handle::Handle(const cObject* vWrapper) {
  if (!vWrapper) return;
  if (auto* d = dynamic_cast<const cDisplayObject*>(vWrapper))
    mElement = d->pPeer();
  else
    mElement = cSys::fGetElement(vWrapper);
}

cObject* Handle::wrapper() const {
  return mElement ? cSys::fGetObject(mElement.get()) : nullptr;
}
