// Types of one family share one builder object.
#include "PartBuilders.h"

#include <algorithm>

#include "AnimationPartBuilder.h"
#include "CatchPartBuilder.h"
#include "CheckPartBuilder.h"
#include "ComboPartBuilder.h"
#include "Error.h"
#include "KeyedPartBuilder.h"
#include "LearnPartBuilder.h"
#include "MemoryPartBuilder.h"
#include "RecordPartBuilder.h"
#include "RhymeLevelBuilder.h"

const std::map<std::string, std::vector<std::string>>& PartBuilders::classes() {
  static const std::map<std::string, std::vector<std::string>> k = {
      {"cHintFind", {"Check", "Check2", "Check3", "CheckWithCombo", "Learn", "Animation"}},
      {"cHintMatch_RhymeIt", {"Level"}},
      {"cHintCatch", {"Catch", "Catch2", "CatchFree"}},
      {"cMemory", {"Memory"}},
      {"cPlayRecord", {"Record"}},
  };
  return k;
}

bool PartBuilders::plays(const std::string& vClass, const std::string& vType) {
  auto c = classes().find(vClass);
  return c != classes().end() &&
         std::find(c->second.begin(), c->second.end(), vType) != c->second.end();
}

bool PartBuilders::endsByItself(const std::string& vType) {
  return vType != "Learn";
}

PartBuilders::PartBuilders(PictureMaker& vPictures, SoundMaker& vSounds) {
  auto keyed = std::make_shared<KeyedPartBuilder>(vPictures, vSounds);
  mBuilders["Check"] = std::make_shared<CheckPartBuilder>(vPictures, vSounds);
  mBuilders["Check2"] = keyed;
  mBuilders["Check3"] = keyed;
  mBuilders["CheckWithCombo"] = std::make_shared<ComboPartBuilder>(vPictures, vSounds);
  mBuilders["Learn"] = std::make_shared<LearnPartBuilder>(vPictures, vSounds);
  mBuilders["Animation"] = std::make_shared<AnimationPartBuilder>(vPictures, vSounds);
  mBuilders["Level"] = std::make_shared<RhymeLevelBuilder>(vPictures, vSounds);
  auto catching = std::make_shared<CatchPartBuilder>(vPictures, vSounds);
  mBuilders["Catch"] = catching;
  mBuilders["Catch2"] = catching;
  mBuilders["CatchFree"] = catching;
  mBuilders["Memory"] = std::make_shared<MemoryPartBuilder>(vPictures, vSounds);
  mBuilders["Record"] = std::make_shared<RecordPartBuilder>(vPictures, vSounds);
}

PartBuilder& PartBuilders::of(const std::string& vType) const {
  auto b = mBuilders.find(vType);
  if (b == mBuilders.end()) throw Error("ovan-course: no builder for the part type " + vType);
  return *b->second;
}
