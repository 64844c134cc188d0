// The list of activity classes.
#include "ActivityClasses.h"

#include "cHintFind.h"
#include "cHintFindMatch.h"
#include "cHintMatch.h"
#include "cMakeBook.h"
#include "cMatching.h"

const std::vector<ClassDefinition>& ActivityClasses::list() {
  static const std::vector<ClassDefinition> classes{
      ClassDefinition::of<cHintFind>(),
      ClassDefinition::of<cHintMatch>(),
      ClassDefinition::of<cHintFindMatch>(),
      ClassDefinition::of<cMatching>(),
      ClassDefinition::of<cMakeBook>(),
  };
  return classes;
}
