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
      ClassDefinition::of<cHintMatch_RhymeIt>(),  // rhyme groups dragged into slots
      ClassDefinition::of<cHintCatch>(),          // moving options caught by a click
      ClassDefinition::of<cMemory>(),             // pairs of cards against the clock
      ClassDefinition::of<cPlayRecord>(),         // a scene repeated into the microphone
  };
  return classes;
}
