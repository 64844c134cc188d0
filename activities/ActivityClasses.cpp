// The list of activity classes.
#include "ActivityClasses.h"

#include "cHintFind.h"

const std::vector<ClassDefinition>& ActivityClasses::list() {
  static const std::vector<ClassDefinition> classes{
      ClassDefinition::of<cHintFind>(),
  };
  return classes;
}
