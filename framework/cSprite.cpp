// Container wrappers: child lookup, moves that keep wrappers, enabled state for the children,
// and the page layout of print jobs.
#include "cSprite.h"

#include <cmath>

#include "Error.h"
#include "Printer.h"
#include "cString.h"

namespace {
// Suspends the runtime's destruction of wrappers while the tree is rearranged, also when an
// error leaves the operation early.
class DtorSuspension {
 public:
  // Each suspension must be matched by the destructor's call, so objects of this class belong in a
  // local scope around the change to the tree.
  DtorSuspension() { cSys::fDisableDtor(true); }
  ~DtorSuspension() { cSys::fDisableDtor(false); }
  // A copy would run the destructor a second time and lift the suspension too early.
  DtorSuspension(const DtorSuspension&) = delete;
  DtorSuspension& operator=(const DtorSuspension&) = delete;
};
}  // namespace

cSprite::cSprite(const ElementPtr& vElement) : cDisplayObject(vElement) {
  // The base constructor has already registered the wrapper by now. When this throws, the cObject
  // destructor still runs and tells the runtime to forget it.
  if (!mPeer->isContainer()) throw Error("cSprite() " + mPeer->name() + " is not a container");
  // The container itself is no stop of the keyboard tab order; its children keep theirs.
  mPeer->setTabEnabled(false);
  // Remembers the element's own setting, which pEnabled later combines with the enabled state.
  xMouseChildren = mPeer->mouseChildren();
  // A child that itself gets a cSprite wrapper does the same for its children, so wrapping the top
  // of a tree works its way down.
  for (int i = 0; i < mPeer->numChildren(); ++i) cSys::fCreate(mPeer->childAt(i));
}

void cSprite::fDtor() {
  // Children go before their container, last one first, so the indices still to be visited stay
  // valid if the list shrinks on the way. Children without a wrapper are skipped.
  for (int i = mPeer->numChildren() - 1; i >= 0; --i) {
    if (ElementPtr child = mPeer->childAt(i))
      if (cObject* w = cSys::fGetObject(child.get())) w->fDtor();
  }
  cDisplayObject::fDtor();
}

void cSprite::pEnabled(bool v) {
  if (v == pEnabled()) return;
  // Children take input only when the container is enabled and xMouseChildren is true. This runs
  // before the base setter, which stores the new state and would make the early return above fire
  // if it came first.
  mPeer->setMouseChildren(v && xMouseChildren);
  cDisplayObject::pEnabled(v);
}

void cSprite::pMouseChildren(bool v) {
  if (v == xMouseChildren) return;
  xMouseChildren = v;
  // While the container is disabled the peer keeps false; the stored choice is applied when
  // pEnabled(true) comes.
  mPeer->setMouseChildren(v && pEnabled());
}

Handle cSprite::fGetChild(int vIndex, bool vErrIfMissing) const {
  // A missing child gives an empty Handle here, so callers that pass false must test the result
  // before using it.
  if (!vErrIfMissing) return Handle(mPeer->childAt(vIndex));
  return Handle(childOrError(vIndex, "cSprite.fGetChild()"));
}

Handle cSprite::fGetChild(const std::string& vName, bool vErrIfMissing) const {
  if (!vErrIfMissing) return Handle(mPeer->childByName(vName));
  return Handle(childOrError(vName, "cSprite.fGetChild()"));
}

int cSprite::fGetChildIndex(const std::string& vName) const {
  ElementPtr child = mPeer->childByName(vName);
  // A missing name gives -1 and no error, unlike fSetChildIndex, which raises one.
  return child ? mPeer->childIndex(child.get()) : -1;
}

int cSprite::fGetChildIndex(const Handle& vChild) const {
  return vChild ? mPeer->childIndex(vChild.element().get()) : -1;
}

void cSprite::fSetChildIndex(int vChild, int vIndex) {
  mPeer->setChildIndex(childOrError(vChild, "cSprite.fSetChildIndex()").get(), vIndex);
}

void cSprite::fSetChildIndex(const std::string& vChild, int vIndex) {
  mPeer->setChildIndex(childOrError(vChild, "cSprite.fSetChildIndex()").get(), vIndex);
}

void cSprite::fSetChildIndex(const Handle& vChild, int vIndex) {
  mPeer->setChildIndex(childOrError(vChild, "cSprite.fSetChildIndex()").get(), vIndex);
}

void cSprite::fAddChild(const Handle& vChild, int vIndex) {
  if (!vChild) throw Error("cSprite.fAddChild() no child");
  // The child may still sit under another parent. Suspending destruction lets its wrapper survive
  // the move from one parent to the other.
  DtorSuspension keep;
  mPeer->addChildAt(vChild.element(), vIndex);
}

void cSprite::fRemoveChild(int vChild, bool vPreventDtor) {
  removeElement(childOrError(vChild, "cSprite.fRemoveChild()"), vPreventDtor);
}

void cSprite::fRemoveChild(const std::string& vChild, bool vPreventDtor) {
  removeElement(childOrError(vChild, "cSprite.fRemoveChild()"), vPreventDtor);
}

void cSprite::fRemoveChild(const Handle& vChild, bool vPreventDtor) {
  removeElement(childOrError(vChild, "cSprite.fRemoveChild()"), vPreventDtor);
}

// Takes index 0 each time because the remaining children move down after a removal; a rising index
// would skip every second child.
void cSprite::fRemoveAllChildren(bool vPreventDtor) {
  while (mPeer->numChildren() > 0) removeElement(mPeer->childAt(0), vPreventDtor);
}

// The shared pointer held by the caller keeps the element alive until the removal is complete.
// With vPreventDtor the wrapper survives too, and the element can be added again later.
void cSprite::removeElement(const ElementPtr& vChild, bool vPreventDtor) {
  if (vPreventDtor) {
    DtorSuspension keep;
    mPeer->removeChild(vChild.get());
  } else {
    mPeer->removeChild(vChild.get());
  }
}

std::vector<Handle> cSprite::fGetChildList(const std::optional<std::string>& vNamePrefix) const {
  std::vector<Handle> out;
  const int n = mPeer->numChildren();
  for (int i = 0; i < n; ++i) {
    ElementPtr child = mPeer->childAt(i);
    // Plain shapes and bitmaps are drawing, never list entries.
    if (!child->isContainer() && child->kind() != ElementKind::Text) continue;
    // Without a prefix unnamed children are listed too; with one they are left out, even when the
    // prefix is empty.
    if (vNamePrefix && (!child->hasName() || !cString::fIsPrefix(child->name(), *vNamePrefix)))
      continue;
    out.emplace_back(std::move(child));
  }
  return out;
}

std::vector<Handle> cSprite::fGetChildList(const std::optional<std::string>& vNamePrefix,
                                           ElementKind vKind) const {
  std::vector<Handle> out;
  for (auto& h : fGetChildList(vNamePrefix)) {
    const Element& e = *h.element();
    // Container is matched broadly: it also accepts timeline clips and other elements that can
    // hold children. Asking for Shape or Bitmap gives an empty list, as the call above has already
    // left those out.
    if (e.kind() == vKind || (vKind == ElementKind::Container && e.isContainer()))
      out.push_back(std::move(h));
  }
  return out;
}

bool cSprite::fContains(const Handle& vDisplayObject, bool vIncludeSelf) const {
  if (!vDisplayObject) return false;
  // The container itself is decided here, so the peer is asked only about other elements.
  if (vDisplayObject.element() == mPeer) return vIncludeSelf;
  return mPeer->contains(vDisplayObject.element().get());
}

void cSprite::fPrint(bool vPrintAsBitmap, bool vMultiplePage,
                     const std::optional<Rect>& vCustomArea) {
  // Without an installed printer the call does nothing and reports nothing. Otherwise the order is
  // start, one or more pages, then send.
  Printer* printer = Printer::installed();
  if (!printer) return;
  auto page = printer->start();
  // A cancelled job, or a printer that reports no paper, prints nothing.
  if (!page || page->width <= 0 || page->height <= 0) return;
  // A container wider than the page is narrowed to fit, and its vertical scale is set to the new
  // horizontal one. This changes the element itself, before any page area is worked out.
  if (pW() > page->width) {
    pW(page->width);
    pScaleY(pScaleX());
  }
  // A single page passes the custom area on as it is, empty or not, without cutting it to the page
  // size.
  if (!vMultiplePage) {
    printer->addPage(mPeer, vCustomArea, vPrintAsBitmap);
  } else {
    // The part of the container one page holds, in the container's own coordinates.
    Rect area{vCustomArea ? vCustomArea->x : 0, vCustomArea ? vCustomArea->y : 0,
              page->width / pScaleX(), page->height / pScaleY()};
    // Without a custom area this is the height as shown. At 2500 on a page of 800, ceil(3.125)
    // gives 4 pages. At scale 0.5 each covers 1600 of the container's own units, starting at 0,
    // 1600, 3200 and 4800.
    double height = vCustomArea ? vCustomArea->height : pH();
    // An empty container still gives one (blank) page rather than an empty job.
    int pages = std::max(1, static_cast<int>(std::ceil(height / page->height)));
    for (int k = 0; k < pages; ++k) {
      printer->addPage(mPeer, area, vPrintAsBitmap);
      // Each page begins exactly where the one before it ended, so strips neither overlap nor
      // leave gaps.
      area.y += area.height;
    }
  }
  printer->send();
}

ElementPtr cSprite::childOrError(int vIndex, const char* vOperation) const {
  ElementPtr child = mPeer->childAt(vIndex);
  // The operation name leads the message, for example "cSprite.fGetChild() no 7", so the error
  // points to the method that was called.
  if (!child) throw Error(std::string(vOperation) + " no " + std::to_string(vIndex));
  return child;
}

ElementPtr cSprite::childOrError(const std::string& vName, const char* vOperation) const {
  ElementPtr child = mPeer->childByName(vName);
  if (!child) throw Error(std::string(vOperation) + " no " + vName);
  return child;
}

ElementPtr cSprite::childOrError(const Handle& vChild, const char* vOperation) const {
  // Only a direct child passes: a grandchild or an element of another container raises the error.
  // An empty Handle is reported as "no child", since it has no name to show.
  if (!vChild || vChild.element()->parent() != mPeer.get())
    throw Error(std::string(vOperation) + " no " + (vChild ? vChild.element()->name() : "child"));
  return vChild.element();
}
