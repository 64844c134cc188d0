// What fGetChild, fGetChildList and pParent answer: a display element together with its wrapper
// when it has one. The wrapper is looked up at each call, so a handle never dangles.
#pragma once

#include <cstddef>

#include "Element.h"

class cObject;

class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(ElementPtr vElement) : mElement(std::move(vElement)) {}
  // A wrapper stands for its element.
  Handle(const cObject* vWrapper);

  explicit operator bool() const { return mElement != nullptr; }
  bool operator==(const Handle& o) const { return mElement == o.mElement; }

  // The element; null only for the empty handle.
  const ElementPtr& element() const { return mElement; }
  // The element's wrapper, or null when it has none.
  cObject* wrapper() const;
  bool isWrapped() const { return wrapper() != nullptr; }
  // The wrapper as a T, or null when there is no wrapper or it is no T.
  template <class T>
  T* as() const {
    return dynamic_cast<T*>(wrapper());
  }

 private:
  ElementPtr mElement;
};
