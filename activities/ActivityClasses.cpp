// The list of activity classes.
#include "ActivityClasses.h"

#include "cHintFind.h"
#include "cHintFind_Basketball.h"
#include "cHintFind_Golf.h"
#include "cHintFind_Multiple.h"
#include "cHintFind_NoScore.h"
#include "cHintFind_Time.h"
#include "cHintFind_TrueFalse.h"
#include "cHintInput.h"

const std::vector<ClassDefinition>& ActivityClasses::list() {
  static const std::vector<ClassDefinition> classes{
      ClassDefinition::of<cHintFind>(),         ClassDefinition::of<cHintFind_TrueFalse>(),
      ClassDefinition::of<cHintFind_NoScore>(), ClassDefinition::of<cHintFind_Multiple>(),
      ClassDefinition::of<cHintFind_Time>(),    ClassDefinition::of<cHintFind_Basketball>(),
      ClassDefinition::of<cHintFind_Golf>(),    ClassDefinition::of<cHintInput>(),
  };
  return classes;
}
