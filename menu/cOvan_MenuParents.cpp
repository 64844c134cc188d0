// The menu's side of the parents' corner: it comes and goes with the map's sign-out button, and
// it is told the family and the course whenever what it shows may have changed.
#include "cOvan_Menu.h"
#include "cOvan_ParentArea.h"

void cOvan_Menu::fShowParents(bool vShown) {
  // A menu scene without the corner has no parents' page.
  auto* corner = fGetChild(cOvan_ParentArea::Name, false).as<cOvan_ParentArea>();
  if (corner) corner->fFollow(vShown, mParentID, mChildList, mChildID, mActivityList);
}

void cOvan_Menu::fRefreshParents() {
  auto* corner = fGetChild(cOvan_ParentArea::Name, false).as<cOvan_ParentArea>();
  if (corner && corner->pVisible())
    corner->fFollow(true, mParentID, mChildList, mChildID, mActivityList);
}
