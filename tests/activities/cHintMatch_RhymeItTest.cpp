// The rhyme match on its fixture: levels of rhyme groups, options dragged onto their group's
// target one at a time, slots filled in order, the review, the levels' stars and the artwork that
// once broke it (names with underscores, ten or more groups, empty levels).
#include <gtest/gtest.h>

#include "MovingScene.h"
#include "Scene.h"
#include "cHintMatch_RhymeIt.h"

namespace {

class Rhyme : public MovingScene {
 protected:
  Rhyme() : MovingScene("rhyme.ovm") {}
  cHintMatch_RhymeIt* rhyme() { return as<cHintMatch_RhymeIt>(); }
  std::string level() { return "mcLevel_" + std::to_string(rhyme()->pLevelN()); }
  // The option on the holder now, by its key ("cat_0").
  std::string current() {
    return Scene::fSuffix(rhyme()->pOptionList()[static_cast<std::size_t>(rhyme()->pOptionN())]);
  }
  // Waits for the option on the holder and drops it on group vGroup's target.
  void place(const std::string& vGroup) {
    ASSERT_TRUE(reach("Idle"));
    drag(level() + "/mcOption_" + current(), level() + "/mcDrop_" + vGroup);
  }
  void placeRight() {
    ASSERT_TRUE(reach("Idle"));
    const std::string key = current();
    place(cHintMatch_RhymeIt::fGroupOf(key));
  }
};

TEST(RhymeKeys, TheGroupIsAfterTheLastUnderscore) {
  struct Case {
    const char* key;
    const char* name;
    const char* group;
  } cases[] = {
      {"cat_0", "cat", "0"}, {"ice_cream_1", "ice_cream", "1"}, {"a_b_c_12", "a_b_c", "12"}};
  for (const auto& c : cases) {
    EXPECT_EQ(cHintMatch_RhymeIt::fGroupOf(c.key), c.group) << c.key;
    EXPECT_EQ(cHintMatch_RhymeIt::fNameOf(c.key), c.name) << c.key;
  }
}

TEST_F(Rhyme, PlacesEveryOptionIntoItsGroupAndCountsTheLevels) {
  start();
  ASSERT_NE(rhyme(), nullptr);
  // The level's opening message, then both prompts in group order.
  ASSERT_TRUE(reach("StartLevel"));
  ASSERT_TRUE(reach("PlayQuestion"));
  EXPECT_TRUE(shown("mcLevel_0"));
  ASSERT_TRUE(reach("ShowOption"));
  // Two options of one group fill its slots 0 and 1 in the order they are placed.
  std::vector<std::string> placed0;
  for (int n = 0; n < 4; ++n) {
    ASSERT_TRUE(reach("Idle"));
    const std::string key = current();
    const std::string group = cHintMatch_RhymeIt::fGroupOf(key);
    if (group == "0") placed0.push_back(key);
    placeRight();
    EXPECT_EQ(rhyme()->pState(), "Correct");
  }
  ASSERT_EQ(placed0.size(), 2u);
  EXPECT_EQ(at("mcLevel_0/mcOption_" + placed0[0]).x, at("mcLevel_0/mcHolder_0_0").x);
  EXPECT_EQ(at("mcLevel_0/mcOption_" + placed0[1]).x, at("mcLevel_0/mcHolder_0_1").x);
  ASSERT_TRUE(reach("EndLevel"));
  EXPECT_FALSE(enabled("mcLevel_0/mcOption_" + placed0[0]));
  // Level 1: the name with an underscore is judged by its group; one wrong of two.
  ASSERT_TRUE(reach("Idle"));
  EXPECT_EQ(rhyme()->pLevelN(), 1);
  for (int n = 0; n < 2; ++n) {
    ASSERT_TRUE(reach("Idle"));
    if (current() == "bee_1") {
      place("0");
      EXPECT_EQ(rhyme()->pState(), "Wrong");
      // Back on the holder at once; after the sound it is laid into its own group's slot.
      EXPECT_EQ(at("mcLevel_1/mcOption_bee_1").x, at("mcLevel_1/mcOptionHolder").x);
      ASSERT_TRUE(reach("ShowAnswer"));
      EXPECT_EQ(at("mcLevel_1/mcOption_bee_1").x, at("mcLevel_1/mcHolder_1_0").x);
      EXPECT_TRUE(shown("mcLevel_1/mcWrong_bee"));
    } else {
      placeRight();
      ASSERT_TRUE(reach("ShowAnswer"));
      EXPECT_TRUE(shown("mcLevel_1/mcCorrect_ice_cream"));
    }
  }
  ASSERT_TRUE(reach("Result"));
  d.advance(3000);
  const auto& levels = rhyme()->pLevelList();
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_DOUBLE_EQ(levels[0].vScore, 100);
  EXPECT_EQ(levels[0].vStars, 3);
  EXPECT_DOUBLE_EQ(levels[1].vScore, 50);
  EXPECT_EQ(levels[1].vStars, 1);
  ASSERT_TRUE(rhyme()->pResult());
  EXPECT_EQ(rhyme()->pResult()->vStars, 2);
  EXPECT_EQ(rhyme()->pResult()->vHasScore, 1);
}

TEST_F(Rhyme, PromptsAndOptionsAreHeardWithTheirVoices) {
  for (const char* voice :
       {"Level_0_mcQuestion_0.mp3", "Level_0_mcQuestion_1.mp3", "Level_0_mcOption_cat_0.mp3",
        "Level_0_mcOption_hat_0.mp3", "Level_0_mcOption_dog_1.mp3", "Level_0_mcOption_frog_1.mp3"})
    module["symbols"][voice] = Json::parse(R"({"type":"sound","file":"feedback.wav"})");
  start();
  ASSERT_TRUE(reach("PlayQuestion"));
  EXPECT_EQ(d.runtime().playingSounds(), std::vector<std::string>{"Level_0_mcQuestion_0.mp3"});
  ASSERT_TRUE(reach("ShowOption"));
  EXPECT_EQ(d.runtime().playingSounds(),
            std::vector<std::string>{"Level_0_mcOption_" + current() + ".mp3"});
}

TEST_F(Rhyme, ADropBesideEveryTargetGoesBackToTheHolderUnjudged) {
  start();
  ASSERT_TRUE(reach("Idle"));
  const std::string option = "mcLevel_0/mcOption_" + current();
  dragTo(option, {500, 20});
  EXPECT_EQ(rhyme()->pState(), "Idle");
  EXPECT_EQ(at(option).x, at("mcLevel_0/mcOptionHolder").x);
  // 30 s without a drop: the option plays again on its holder.
  const int shows = count("Repeat_Option");
  d.advance(30001);
  EXPECT_EQ(count("Repeat_Option"), shows + 1);
  EXPECT_DOUBLE_EQ(rhyme()->pLevelList()[0].vScore, 0);
}

TEST_F(Rhyme, AnOptionInTheHandIsNotPulledBackByTheRepeat) {
  start();
  ASSERT_TRUE(reach("ShowOption"));
  // Picked up while it still plays; its clip ends while the child holds it.
  d.advance(1);
  const std::string option = "mcLevel_0/mcOption_" + current();
  const Point a = d.centerOf(d.find(option));
  d.press(a);
  d.moveTo({a.x + 5, a.y - 200});
  ASSERT_TRUE(reach("Idle"));
  const Point held = at(option);
  d.advance(31000);
  EXPECT_EQ(at(option).x, held.x);
  EXPECT_EQ(at(option).y, held.y);
  d.release({a.x + 5, a.y - 200});
}

// A level of vGroups groups of one option and one slot each.
Json wideLevel(int vGroups) {
  Json level = Json::parse(R"({"type":"clip","children":[]})");
  auto& ch = level["children"].array();
  ch.push_back(Json::parse(R"({"name":"mcOptionHolder","symbol":"Slot","x":460,"y":660})"));
  for (int g = 0; g < vGroups; ++g) {
    const std::string n = std::to_string(g);
    const double x = 20 + (g % 6) * 160, y = 60 + (g / 6) * 300;
    for (const std::string& c :
         {R"({"name":"mcQuestion_)" + n + R"(","symbol":"Anim4","x":0,"y":0})",
          R"({"name":"mcDrop_)" + n + R"(","symbol":"Slot","x":)" + std::to_string(x) + R"(,"y":)" +
              std::to_string(y) + "}",
          R"({"name":"mcHolder_)" + n + R"(_0","symbol":"Slot","x":)" + std::to_string(x) +
              R"(,"y":)" + std::to_string(y + 120) + "}",
          R"({"name":"mcOption_w)" + n + "_" + n + R"(","symbol":"Card","x":0,"y":0})",
          R"({"name":"mcCorrect_w)" + n + R"(","symbol":"Anim4","x":0,"y":0})",
          R"({"name":"mcWrong_w)" + n + R"(","symbol":"Anim4","x":0,"y":0})"})
      ch.push_back(Json::parse(c));
  }
  ch.push_back(Json::parse(R"({"name":"mcScoreboard","symbol":"Board","x":800,"y":700})"));
  return level;
}

TEST_F(Rhyme, ElevenGroupsKeepTheirOwnSlots) {
  module["symbols"]["Level0"] = wideLevel(11);
  module["symbols"]["Main"]["children"].array().pop_back();
  start();
  for (int n = 0; n < 11; ++n) placeRight();
  ASSERT_TRUE(reach("EndLevel"));
  // Group 1 has one slot: "mcHolder_10_0" belongs to group 10.
  EXPECT_EQ(at("mcLevel_0/mcOption_w1_1").x, at("mcLevel_0/mcHolder_1_0").x);
  EXPECT_EQ(at("mcLevel_0/mcOption_w10_10").x, at("mcLevel_0/mcHolder_10_0").x);
  ASSERT_TRUE(reach("Result"));
  EXPECT_EQ(rhyme()->pLevelList()[0].vScore, 100);
}

TEST_F(Rhyme, LevelsWithoutPromptsOrOptionsPassThrough) {
  module["symbols"]["Level0"] = Json::parse(
      R"({"type":"clip","children":[{"name":"mcOptionHolder","symbol":"Slot"},
          {"name":"mcScoreboard","symbol":"Board","x":800,"y":700}]})");
  Json level1 = wideLevel(1);
  // Options without prompts: nothing is played first.
  auto& ch = level1["children"].array();
  ch.erase(ch.begin() + 1);
  module["symbols"]["Level1"] = level1;
  start();
  ASSERT_TRUE(reach("Idle"));
  EXPECT_EQ(rhyme()->pLevelN(), 1);
  placeRight();
  ASSERT_TRUE(reach("Result"));
  // An empty level counts as a level without stars: (0 + 3) / 2.
  ASSERT_TRUE(rhyme()->pResult());
  EXPECT_EQ(rhyme()->pResult()->vStars, 1);
}

TEST_F(Rhyme, UnderTheMenuTheResultGoesToTheMenuAndRepeatStartsAgain) {
  startUnderMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->signals().front(), "Module_Ready");
  for (int n = 0; n < 6; ++n) placeRight();
  ASSERT_TRUE(reach("Result"));
  d.settle();
  EXPECT_EQ(menu->signals().back(), "Update_Result");
  cSys::fDispatch(activity(), "Play_Result");
  d.advance(2000);
  click("cbMenu");
  click("pbRepeat");
  ASSERT_TRUE(reach("StartLevel"));
  EXPECT_EQ(rhyme()->pLevelN(), 0);
  EXPECT_EQ(rhyme()->pLevelList()[0].vScore, 0);
}

}  // namespace
