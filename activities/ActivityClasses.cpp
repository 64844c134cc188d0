// The list of activity classes.
#include "ActivityClasses.h"

#include "cHintFind.h"
#include "cHintFind_NoScore.h"
#include "cHintFind_TrueFalse.h"

const std::vector<ClassDefinition>& ActivityClasses::list() {
  static const std::vector<ClassDefinition> classes{
      ClassDefinition::of<cHintFind>(),
      ClassDefinition::of<cHintFind_TrueFalse>(),
      ClassDefinition::of<cHintFind_NoScore>(),
  };
  return classes;
}
