// Types of one family share one builder object.
#include "PartBuilders.h"

#include <algorithm>

#include "AnimationPartBuilder.h"
#include "BallPartBuilder.h"
#include "CardsPartBuilder.h"
#include "CatchPartBuilder.h"
#include "CheckPartBuilder.h"
#include "ClockPartBuilder.h"
#include "ComboPartBuilder.h"
#include "DragPartBuilder.h"
#include "Error.h"
#include "KeyedPartBuilder.h"
#include "LearnPartBuilder.h"
#include "ListenPartBuilder.h"
#include "MatchPartBuilder.h"
#include "MemoryPartBuilder.h"
#include "ProgressPartBuilder.h"
#include "RecordPartBuilder.h"
#include "RhymeLevelBuilder.h"
#include "ScenePartBuilder.h"
#include "TwoTurnPartBuilder.h"
#include "TypePartBuilder.h"
#include "VideoPartBuilder.h"
#include "YesNoPartBuilder.h"

// Decides which part types an activity class can play and which builder draws each of them. The
// table here answers plays, while the constructor fills two maps that the of lookups search: one
// by type alone, one by class and type for the exceptions. The table and the maps are separate
// lists, so a new type needs an entry in both.
const std::map<std::string, std::vector<std::string>>& PartBuilders::classes() {
  static const std::map<std::string, std::vector<std::string>> k = {
      {"cHintFind",
       {"Check", "Check2", "Check3", "CheckWithCombo", "Learn", "Animation", "LearnWithSub",
        "CheckWithSub", "CheckWithSub2", "CheckWithSub3", "CheckWithProgress", "CheckWithListen",
        "Video", "Video2"}},
      {"cHintFind_TrueFalse", {"YesNo", "YesNo2", "Learn"}},
      {"cHintFind_NoScore", {"CheckNoLimit", "Learn"}},
      {"cHintMatch", {"Drag", "Drag2", "Learn", "Animation"}},
      {"cHintFindMatch", {"Check", "Drag", "Learn", "Animation"}},
      {"cMatching", {"Drag", "Animation"}},
      {"cMakeBook", {"Drag", "Animation"}},
      {"cHintMatch_RhymeIt", {"Level"}},
      {"cHintCatch", {"Catch", "Catch2", "CatchFree"}},
      {"cMemory", {"Memory"}},
      {"cPlayRecord", {"Record"}},
      {"cHintInput", {"Check"}},
      {"cHintFind_Multiple", {"CheckMultiple"}},
      {"cHintFind_Basketball", {"Game"}},
      {"cHintFind_Golf", {"Hole"}},
      {"cHintFind_Time", {"Learn", "Check"}},
  };
  return k;
}

// An unknown class gives false, just as an unlisted type does. "CheckNoLimit" is true for
// "cHintFind_NoScore" but false for "cHintFind".
bool PartBuilders::plays(const std::string& vClass, const std::string& vType) {
  auto c = classes().find(vClass);
  return c != classes().end() &&
         std::find(c->second.begin(), c->second.end(), vType) != c->second.end();
}

// Only the two exceptions are named, so any other string, even an unknown type, gives true.
bool PartBuilders::endsByItself(const std::string& vType) {
  return vType != "Learn" && vType != "LearnWithSub";
}

bool PartBuilders::scored(const std::string& vClass) {
  return vClass != "cMatching" && vClass != "cMakeBook";
}

// The builders keep references to the makers passed in, so those must outlive this object. Types
// that share a builder also share whatever state it holds; the part's Context is what tells it the
// type and index at hand.
PartBuilders::PartBuilders(PictureMaker& vPictures, SoundMaker& vSounds, VideoMaker& vVideos) {
  auto videos = std::make_shared<VideoPartBuilder>(vPictures, vSounds, vVideos);
  mBuilders["Video"] = videos;
  mBuilders["Video2"] = videos;
  auto keyed = std::make_shared<KeyedPartBuilder>(vPictures, vSounds);
  mBuilders["Check"] = std::make_shared<CheckPartBuilder>(vPictures, vSounds);
  mBuilders["Check2"] = keyed;
  mBuilders["Check3"] = keyed;
  mBuilders["CheckWithCombo"] = std::make_shared<ComboPartBuilder>(vPictures, vSounds);
  mBuilders["Learn"] = std::make_shared<LearnPartBuilder>(vPictures, vSounds);
  mBuilders["Animation"] = std::make_shared<AnimationPartBuilder>(vPictures, vSounds);
  auto scenes = std::make_shared<ScenePartBuilder>(vPictures, vSounds);
  mBuilders["LearnWithSub"] = scenes;
  mBuilders["CheckWithSub"] = scenes;
  mBuilders["CheckWithSub2"] = scenes;
  mBuilders["CheckWithSub3"] = std::make_shared<TwoTurnPartBuilder>(vPictures, vSounds);
  mBuilders["CheckWithProgress"] = std::make_shared<ProgressPartBuilder>(vPictures, vSounds);
  mBuilders["CheckWithListen"] = std::make_shared<ListenPartBuilder>(vPictures, vSounds);
  auto yesNo = std::make_shared<YesNoPartBuilder>(vPictures, vSounds);
  mBuilders["YesNo"] = yesNo;
  mBuilders["YesNo2"] = yesNo;
  // Must follow the registration of "Check". Before it, the lookup would insert an empty pointer
  // here, and of would find that entry and dereference it instead of throwing.
  mBuilders["CheckNoLimit"] = mBuilders["Check"];
  mBuilders["Drag"] = std::make_shared<DragPartBuilder>(vPictures, vSounds);
  mBuilders["Drag2"] = std::make_shared<MatchPartBuilder>(vPictures, vSounds);
  mBuilders["Level"] = std::make_shared<RhymeLevelBuilder>(vPictures, vSounds);
  auto catching = std::make_shared<CatchPartBuilder>(vPictures, vSounds);
  mBuilders["Catch"] = catching;
  mBuilders["Catch2"] = catching;
  mBuilders["CatchFree"] = catching;
  mBuilders["Memory"] = std::make_shared<MemoryPartBuilder>(vPictures, vSounds);
  mBuilders["Record"] = std::make_shared<RecordPartBuilder>(vPictures, vSounds);
  auto ball = std::make_shared<BallPartBuilder>(vPictures, vSounds);
  mBuilders["Game"] = ball;
  mBuilders["Hole"] = ball;
  mBuilders["CheckMultiple"] = std::make_shared<CardsPartBuilder>(vPictures, vSounds);
  // "Check" and "Learn" already have general builders above. These entries replace them for the
  // named class alone, leaving the other classes as they are.
  mClassBuilders[{"cHintInput", "Check"}] = std::make_shared<TypePartBuilder>(vPictures, vSounds);
  auto clock = std::make_shared<ClockPartBuilder>(vPictures, vSounds);
  mClassBuilders[{"cHintFind_Time", "Learn"}] = clock;
  mClassBuilders[{"cHintFind_Time", "Check"}] = clock;
}

// The pair is tried first, then the type alone: "cHintFind_Time" with "Learn" gets the clock
// builder, "cHintFind" with "Learn" the general one. The fallback does not ask whether the class
// plays the type; plays answers that.
PartBuilder& PartBuilders::of(const std::string& vClass, const std::string& vType) const {
  auto own = mClassBuilders.find({vClass, vType});
  return own == mClassBuilders.end() ? of(vType) : *own->second;
}

PartBuilder& PartBuilders::of(const std::string& vType) const {
  // Searching with find keeps the map unchanged, where indexing would add an empty entry for an
  // unknown type. A type listed in classes() but never registered is therefore reported here, when
  // it is first asked for.
  auto b = mBuilders.find(vType);
  if (b == mBuilders.end()) throw Error("ovan-course: no builder for the part type " + vType);
  return *b->second;
}
