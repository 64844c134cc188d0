// The list of activity classes.
#include "ActivityClasses.h"

#include "cHintCatch.h"
#include "cHintFind.h"
#include "cHintFindMatch.h"
#include "cHintFind_Basketball.h"
#include "cHintFind_Golf.h"
#include "cHintFind_Multiple.h"
#include "cHintFind_NoScore.h"
#include "cHintFind_Time.h"
#include "cHintFind_TrueFalse.h"
#include "cHintInput.h"
#include "cHintMatch.h"
#include "cHintMatch_RhymeIt.h"
#include "cMakeBook.h"
#include "cMatching.h"
#include "cMemory.h"
#include "cPlayRecord.h"

const std::vector<ClassDefinition>& ActivityClasses::list() {
  // One class a line, whatever the formatter would pack.
  // clang-format off
  static const std::vector<ClassDefinition> classes{
      ClassDefinition::of<cHintFind>(),
      ClassDefinition::of<cHintFind_TrueFalse>(),
      ClassDefinition::of<cHintFind_NoScore>(),
      ClassDefinition::of<cHintMatch>(),
      ClassDefinition::of<cHintFindMatch>(),
      ClassDefinition::of<cMatching>(),
      ClassDefinition::of<cMakeBook>(),
      ClassDefinition::of<cHintMatch_RhymeIt>(),  // rhyme groups dragged into slots
      ClassDefinition::of<cHintCatch>(),          // moving options caught by a click
      ClassDefinition::of<cMemory>(),             // pairs of cards against the clock
      ClassDefinition::of<cPlayRecord>(),         // a scene repeated into the microphone
      ClassDefinition::of<cHintFind_Multiple>(),
      ClassDefinition::of<cHintFind_Time>(),
      ClassDefinition::of<cHintFind_Basketball>(),
      ClassDefinition::of<cHintFind_Golf>(),
      ClassDefinition::of<cHintInput>(),
  };
  // clang-format on
  return classes;
}
