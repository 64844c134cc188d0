// Each class's "Drag" artwork by the activity's class.
#include "DragPartBuilder.h"

// The activity's class, not the part type, picks the builder; a class name that of() does not list
// falls to the match builder.
Json DragPartBuilder::build(Context& vPart) {
  return of(vPart.activity->kind->className).build(vPart);
}

std::string DragPartBuilder::instruction(const std::string& vType) const {
  return mMatch.instruction(vType);
}

PartBuilder& DragPartBuilder::of(const std::string& vClass) {
  if (vClass == "cMatching") return mMatching;
  if (vClass == "cMakeBook") return mBook;
  return mMatch;
}
