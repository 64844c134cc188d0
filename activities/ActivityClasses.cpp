// The list of activity classes.
#include "ActivityClasses.h"

#include "cHintCatch.h"
#include "cHintFind.h"
#include "cHintMatch_RhymeIt.h"
#include "cMemory.h"
#include "cPlayRecord.h"

const std::vector<ClassDefinition>& ActivityClasses::list() {
  static const std::vector<ClassDefinition> classes{
      ClassDefinition::of<cHintFind>(),
      ClassDefinition::of<cHintMatch_RhymeIt>(),
      ClassDefinition::of<cHintCatch>(),
      ClassDefinition::of<cMemory>(),
      ClassDefinition::of<cPlayRecord>(),
  };
  return classes;
}
