// The list of activity classes.
#include "ActivityClasses.h"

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
#include "cMakeBook.h"
#include "cMatching.h"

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
      ClassDefinition::of<cHintFind_Multiple>(),
      ClassDefinition::of<cHintFind_Time>(),
      ClassDefinition::of<cHintFind_Basketball>(),
      ClassDefinition::of<cHintFind_Golf>(),
      ClassDefinition::of<cHintInput>(),
  };
  // clang-format on
  return classes;
}
