// The wrapper of a container: wraps its children as it is built, finds them by name, index or
// leading text, moves them without losing wrappers, passes its enabled state down, prints.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Graphics.h"
#include "cDisplayObject.h"

class cSprite : public cDisplayObject {
 public:
  // Wraps every child through the module's element factory, from index 0 up, so the whole tree
  // below is wrapped before a subclass's own construction goes on.
  explicit cSprite(const ElementPtr& vElement);

  // Destroys the children's wrappers from the topmost down, then unregisters.
  void fDtor() override;

  using cDisplayObject::pEnabled;
  // The children take pointer input exactly while enabled and pMouseChildren.
  void pEnabled(bool v) override;
  bool pMouseChildren() const { return xMouseChildren; }
  void pMouseChildren(bool v);

  // The container's vector drawing surface, drawn under its children.
  Graphics& pGraphics() const { return *mPeer->graphics(); }

  int pNumChildren() const { return mPeer->numChildren(); }
  // The child at vIndex, or the first child named vName, with its wrapper when it has one.
  // A missing child raises "cSprite.fGetChild() no <child>", or with vErrIfMissing false
  // answers the empty handle.
  Handle fGetChild(int vIndex, bool vErrIfMissing = true) const;
  Handle fGetChild(const std::string& vName, bool vErrIfMissing = true) const;
  // -1 when it is no child of this container.
  int fGetChildIndex(const std::string& vName) const;
  int fGetChildIndex(const Handle& vChild) const;
  // vIndex -1 is the top.
  void fSetChildIndex(int vChild, int vIndex);
  void fSetChildIndex(const std::string& vChild, int vIndex);
  void fSetChildIndex(const Handle& vChild, int vIndex);

  // Adds vChild on top (-1) or at vIndex; a child taken from another container keeps its
  // wrapper and its children theirs.
  void fAddChild(const Handle& vChild, int vIndex = -1);
  // Removes the child; its wrappers are destroyed unless vPreventDtor, which keeps them for
  // adding it again later. A child that is not there raises "cSprite.fRemoveChild() no <child>".
  void fRemoveChild(int vChild, bool vPreventDtor = false);
  void fRemoveChild(const std::string& vChild, bool vPreventDtor = false);
  void fRemoveChild(const Handle& vChild, bool vPreventDtor = false);
  void fRemoveAllChildren(bool vPreventDtor = false);

  // The container and text children, in child order, whose names begin with vNamePrefix (plain
  // leading text: "mcPart_1" also lists mcPart_10; unnamed children only without a prefix).
  std::vector<Handle> fGetChildList(
      const std::optional<std::string>& vNamePrefix = std::nullopt) const;
  // Only those whose element is of vKind (ElementKind::Container takes clips too).
  std::vector<Handle> fGetChildList(const std::optional<std::string>& vNamePrefix,
                                    ElementKind vKind) const;
  // Only those whose wrapper is a T.
  template <class T>
  std::vector<T*> fGetChildList(
      const std::optional<std::string>& vNamePrefix = std::nullopt) const {
    std::vector<T*> out;
    for (const auto& h : fGetChildList(vNamePrefix))
      if (T* w = h.template as<T>()) out.push_back(w);
    return out;
  }

  // Whether vDisplayObject is this container (counted only with vIncludeSelf) or lies below it.
  bool fContains(const Handle& vDisplayObject, bool vIncludeSelf = true) const;

  // Prints the container through the installed printer: on one page, or with vMultiplePage on
  // as many pages as its height (or vCustomArea's) needs. A container wider than the page is
  // scaled down to the page width and stays so.
  void fPrint(bool vPrintAsBitmap = true, bool vMultiplePage = false,
              const std::optional<Rect>& vCustomArea = std::nullopt);

 private:
  // The child element at vIndex or named vName; raises the error of vOperation when missing.
  ElementPtr childOrError(int vIndex, const char* vOperation) const;
  ElementPtr childOrError(const std::string& vName, const char* vOperation) const;
  ElementPtr childOrError(const Handle& vChild, const char* vOperation) const;
  void removeElement(const ElementPtr& vChild, bool vPreventDtor);

  bool xMouseChildren = true;
};
