// The find's later part types and its two variant classes played through fixture modules on the
// virtual clock: scenes at frame labels, two turns, a progress path, listening first, true or
// false, and the unscored find with unlimited tries. fixtures/find_parts.ovm adds their part
// symbols to the find fixture.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "Error.h"
#include "FindScene.h"
#include "SceneProbe.h"
#include "cHintFind_NoScore.h"
#include "cHintFind_TrueFalse.h"

namespace {

class FindParts : public FindScene {
 protected:
  // The base class has set up the find fixture by the time this body runs. The symbols of
  // find_parts.ovm are then written into the same module by name, so one that shares a name with a
  // symbol of the find fixture replaces it.
  FindParts() {
    cSys::fAddDefinition<cHintFind_TrueFalse>();
    cSys::fAddDefinition<cHintFind_NoScore>();
    std::ifstream in(std::string(OVAN_TEST_DATA) + "/fixtures/find_parts.ovm");
    std::stringstream text;
    text << in.rdbuf();
    const Json parts = Json::parse(text.str());
    for (const auto& [name, symbol] : parts["symbols"].asObject()) module["symbols"][name] = symbol;
  }

  // Null when the top module is not a cOvan_Main. Only next() allows for that; the other helpers
  // use the result directly and need a running activity.
  cOvan_Main* running() { return dynamic_cast<cOvan_Main*>(d.runtime().topModule()); }
  const cOvan_Main::PartRecord& record(int vPart = 0) {
    return running()->pPartList()[static_cast<std::size_t>(vPart)];
  }
  std::string q() { return running()->fQuestion(); }

  ::testing::AssertionResult reach(const std::string& vState, double vMaxMs = 10000) {
    return SceneProbe::reach(d, vState, vMaxMs);
  }
  // The next question asked, or the result.
  ::testing::AssertionResult next(const std::string& vAsking = "PlayQuestion") {
    // Advances one millisecond at a time, so the test stops right at the state's start, and gives
    // up after about ten virtual seconds. The current state is looked at first: if it already
    // matches, no time passes, so a caller must have left the old question, usually by a click,
    // before asking for the next.
    for (int t = 0; t <= 10000; ++t) {
      if (running() && (running()->pState() == vAsking || running()->pState() == "Result"))
        return ::testing::AssertionSuccess();
      d.advance(1);
    }
    return ::testing::AssertionFailure() << "neither a question nor the result";
  }
  // Asks the runtime object behind the display node rather than the node itself. The path must
  // lead to a display object, as the cast is not checked.
  bool enabled(const std::string& vPath) {
    return dynamic_cast<cDisplayObject*>(cSys::fGetObject(d.find(vPath).get()))->pEnabled();
  }
  // The child vName of symbol vSymbol, to change the artwork before the start.
  Json& childOf(const std::string& vSymbol, const std::string& vName) {
    // Returns a reference into the module's own JSON, so assigning to it changes the artwork; that
    // has to happen before start(). A missing child throws instead of letting a test run on
    // unchanged artwork.
    for (auto& child : module["symbols"][vSymbol]["children"].array())
      if (child["name"].asString() == vName) return child;
    throw std::runtime_error("no " + vName + " in " + vSymbol);
  }
  void dropLabel(const std::string& vSymbol, const std::string& vLabel) {
    std::erase_if(module["symbols"][vSymbol]["labels"].array(),
                  [&](const Json& l) { return l["name"].asString() == vLabel; });
  }
  // The error raised while vRun runs, or "" when none is.
  static std::string errorOf(const std::function<void()>& vRun) {
    // Catches Error alone; an exception of another type still fails the test. An empty text
    // therefore means that vRun ended normally, and the callers' search for a message in it then
    // fails.
    try {
      vRun();
    } catch (const Error& e) {
      return e.what();
    }
    return "";
  }
};

// The questions the tests expect in each sub-scene of PartScenes, keyed by the main question that
// opens it. With the two main questions themselves they make 2 + 3 + 2 = 7.
const std::map<std::string, std::set<std::string>> SceneQuestions{
    {"kitchen", {"cup", "pot", "pan"}}, {"garden", {"tree", "rose"}}};
// The frame at which each scene of PartScenes is expected; a name other than Main and kitchen is
// taken for the garden.
int sceneFrame(const std::string& vScene) {
  return vScene == "Main" ? 1 : vScene == "kitchen" ? 2 : 3;
}

// ---- CheckWithSub and CheckWithSub2 ----

TEST_F(FindParts, EveryScenesQuestionsAreCountedAndEachMainQuestionLeadsIntoItsScene) {
  // Answers each question rightly and follows the part through its scenes. Being on frame 1 tells
  // a main question from a scene's question, and the last main question recorded in mains says
  // which set the scene's questions must come from. The first question has to be a main one, or
  // mains.back() would have nothing to return.
  part("CheckWithSub", "PartScenes");
  noMessageIntro();
  start();
  const std::string p = "mcPart_0_CheckWithSub";
  ASSERT_TRUE(reach("PlayQuestion"));
  EXPECT_EQ(*record().vTotalQuestions, 7) << "2 main, 3 in the kitchen, 2 in the garden";
  ASSERT_EQ(record().vSubList->size(), 3u);
  EXPECT_EQ((*record().vSubList)[0].vLabel, "Main");
  EXPECT_EQ(frame(p), 1);
  EXPECT_TRUE(shown(p));

  std::vector<std::string> mains;
  int right = 0;
  while (running()->pState() != "Result") {
    // The question and its scene are noted before the click, because next() moves on to another
    // question and perhaps another frame.
    const std::string asked = q();
    const bool inMain = frame(p) == 1;
    if (inMain)
      mains.push_back(asked);
    else
      EXPECT_TRUE(SceneQuestions.at(mains.back()).contains(asked)) << asked;
    click(p + "/rbOption_" + asked);
    ASSERT_EQ(running()->pState(), "Correct");
    ++right;
    EXPECT_NEAR(*record().vScore, 100.0 * right / 7, 1e-9);
    ASSERT_TRUE(next());
    if (inMain && running()->pState() != "Result") {
      EXPECT_EQ(frame(p), sceneFrame(asked)) << "into the scene the question names";
      // The bar is read a second later. It counts the questions of all scenes, not of the current
      // one: when the kitchen comes first, the second main question is the fifth right answer and
      // the bar stands at 5/7.
      d.advance(1000);
      EXPECT_NEAR(d.find(p + "/mcScoreboard/mcScorebar")->scaleX(), right / 7.0, 1e-9);
    }
  }
  EXPECT_EQ(std::set<std::string>(mains.begin(), mains.end()).size(), 2u);
  EXPECT_EQ(right, 7);
  EXPECT_EQ(*record().vScore, 100);
  EXPECT_EQ(running()->pResult()->vStars, 3);
}

// Picks the same wrong option twice: the first time the question is asked again, the second time
// it is lost. The loss must not close the way into the scene, which is still the one the question
// names and not the one clicked, and the score stays 0.
TEST_F(FindParts, AMainQuestionLostAfterTwoTriesStillLeadsIntoItsScene) {
  part("CheckWithSub", "PartScenes");
  noMessageIntro();
  start();
  const std::string p = "mcPart_0_CheckWithSub";
  ASSERT_TRUE(reach("PlayQuestion"));
  const std::string asked = q();
  const std::string other = asked == "kitchen" ? "garden" : "kitchen";
  click(p + "/rbOption_" + other);
  EXPECT_EQ(running()->pState(), "TryAgain");
  ASSERT_TRUE(reach("PlayQuestion"));
  EXPECT_EQ(q(), asked);
  click(p + "/rbOption_" + other);
  EXPECT_EQ(running()->pState(), "Wrong");
  ASSERT_TRUE(reach("PlayQuestion"));
  EXPECT_EQ(frame(p), sceneFrame(asked));
  EXPECT_TRUE(SceneQuestions.at(asked).contains(q()));
  EXPECT_EQ(*record().vScore, 0);
}

// The added text field, present on frame 1 only, limits the main questions to one. Its text has a
// leading space, which must not spoil the number. The total depends on which scene is drawn: 1 + 3
// = 4 for the kitchen, 1 + 2 = 3 for the garden.
TEST_F(FindParts, AQuestionNumberOfOneInTheMainSceneVisitsOneSceneOnly) {
  addChild("PartScenes",
           R"({"name":"tfQuestionNum","type":"text","text":" 1","width":40,"height":20,
               "from":1,"to":1})");
  part("CheckWithSub", "PartScenes");
  noMessageIntro();
  start();
  ASSERT_TRUE(reach("PlayQuestion"));
  const std::string main = q();
  ASSERT_EQ(record().vSubList->size(), 2u) << "the main scene and the one it names";
  EXPECT_EQ((*record().vSubList)[1].vLabel, main);
  const int total = 1 + static_cast<int>(SceneQuestions.at(main).size());
  EXPECT_EQ(*record().vTotalQuestions, total);
  for (int n = 0; n < total; ++n) {
    click("mcPart_0_CheckWithSub/rbOption_" + q());
    ASSERT_TRUE(next());
  }
  EXPECT_EQ(running()->pState(), "Result");
}

// A part type and whether the option of a main question already asked can still be clicked once
// the main scene is back.
struct ReturnCase {
  const char* type;
  bool askedOptionEnabled;
};

class SceneReturn : public FindParts, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(SceneReturn, TheMainSceneComesBackWithItsAskedOptionsOpenOrClosed) {
  const ReturnCase& c = GetParam();
  part(c.type, "PartScenes");
  noMessageIntro();
  start();
  const std::string p = std::string("mcPart_0_") + c.type;
  ASSERT_TRUE(reach("PlayQuestion"));
  const std::string main = q();
  // The first click leaves frame 1 for a scene and the later ones use up its questions until frame
  // 1 returns: four clicks by way of the kitchen, three by way of the garden. The loop tests at
  // its end because it starts on frame 1.
  do {
    click(p + "/rbOption_" + q());
    ASSERT_TRUE(next());
  } while (frame(p) != 1);
  ASSERT_EQ(running()->pState(), "PlayQuestion");
  EXPECT_NE(q(), main);
  EXPECT_EQ(enabled(p + "/rbOption_" + main), c.askedOptionEnabled);
  EXPECT_TRUE(enabled(p + "/rbOption_" + q()));
}

INSTANTIATE_TEST_SUITE_P(Types, SceneReturn,
                         ::testing::Values(ReturnCase{"CheckWithSub", true},
                                           ReturnCase{"CheckWithSub2", false}));

// The main question is answered first, so that the wait happens inside a scene. The 100 ms beyond
// the 30 seconds let the repeated question clip leave frame 1, which shows that it plays and is
// not merely visible.
TEST_F(FindParts, AQuestionInASceneRepeatsAfter30Seconds) {
  part("CheckWithSub", "PartScenes");
  noMessageIntro();
  start();
  const std::string p = "mcPart_0_CheckWithSub";
  ASSERT_TRUE(reach("PlayQuestion"));
  click(p + "/rbOption_" + q());
  ASSERT_TRUE(reach("Idle"));
  ASSERT_NE(frame(p), 1);
  const std::string asked = q();
  d.advance(30100);
  EXPECT_EQ(count("Repeat_Question"), 1);
  EXPECT_TRUE(shown(p + "/mcQuestion_" + asked));
  EXPECT_GT(frame(p + "/mcQuestion_" + asked), 1);
}

// The symbol has a Main label and a scoreboard but nothing that makes a question. Were the score
// worked out as 0 / 0, it would be NaN, which equals nothing, so the comparison with 0 would fail.
TEST_F(FindParts, APartWithNoQuestionInAnySceneScoresNothingAndGoesOn) {
  module["symbols"]["PartNoScenes"] = Json::parse(
      R"({"type":"clip","labels":[{"name":"Main","frame":1}],
          "children":[{"name":"mcScoreboard","symbol":"Board","x":800,"y":700}]})");
  part("CheckWithSub", "PartNoScenes");
  noMessageIntro();
  start();
  ASSERT_TRUE(reach("Result"));
  EXPECT_EQ(*record().vTotalQuestions, 0);
  EXPECT_EQ(*record().vScore, 0) << "no questions is no score, not 0 of 0";
  EXPECT_EQ(running()->pResult()->vStars, 0);
}

// A main question that cannot lead to a sub-scene, and the part of the message that must say why:
// Main would lead back to itself, and attic has no label to go to.
struct SceneErrorCase {
  const char* question;  // a main question added to the main scene
  const char* error;
};

class SceneError : public FindParts, public ::testing::WithParamInterface<SceneErrorCase> {};

// A clip named mcCorrect_<question> on frame 1 is enough to add a main question. The test accepts
// the error from start() or from the wait after it, so both run inside errorOf, and the message
// must also name the part so that the artwork can be found.
TEST_P(SceneError, AMainQuestionThatNamesNoSubSceneIsAnArtworkError) {
  const SceneErrorCase& c = GetParam();
  Json clip = Json::parse(R"({"symbol":"Anim4","from":1,"to":1})");
  clip["name"] = std::string("mcCorrect_") + c.question;
  module["symbols"]["PartScenes"]["children"].array().push_back(clip);
  part("CheckWithSub", "PartScenes");
  noMessageIntro();
  const std::string error = errorOf([&] {
    start();
    reach("PlayQuestion");
  });
  EXPECT_NE(error.find(c.error), std::string::npos) << error;
  EXPECT_NE(error.find("mcPart_0_CheckWithSub"), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Questions, SceneError,
                         ::testing::Values(SceneErrorCase{"Main",
                                                          "mcCorrect_Main names the main scene"},
                                           SceneErrorCase{"attic", "has no scene attic"}));

// ---- LearnWithSub ----

TEST_F(FindParts, ALearnPagesItemOpensItsSceneAndBackReturns) {
  // Goes through the three kinds of item in turn: one that opens a scene, one inside that scene,
  // and one without a scene. The frame tells the scenes apart, 1 for the main one and 2 for the
  // kitchen, while pEnabled() tells an animation that blocks clicks from one that does not.
  part("LearnWithSub", "PartLearnSub");
  noMessageIntro();
  start();
  const std::string p = "mcPart_0_LearnWithSub";
  ASSERT_TRUE(reach("Idle"));
  EXPECT_EQ(frame(p), 1);
  EXPECT_FALSE(shown(p + "/mcAnimation_kitchen"));
  EXPECT_TRUE(shown(p + "/rbOption_kitchen"));

  click(p + "/rbOption_kitchen");
  EXPECT_EQ(running()->pState(), "PlayAnimation");
  EXPECT_TRUE(shown(p + "/mcAnimation_kitchen"));
  EXPECT_FALSE(running()->pEnabled()) << "a main animation plays to its end";
  ASSERT_TRUE(reach("Idle"));
  EXPECT_EQ(frame(p), 2) << "the kitchen's own scene";
  EXPECT_TRUE(shown(p + "/rbOption_cup"));
  EXPECT_FALSE(shown(p + "/mcAnimation_cup"));

  click(p + "/rbOption_cup");
  EXPECT_EQ(running()->pState(), "PlayAnimation");
  EXPECT_TRUE(running()->pEnabled()) << "in a scene the other options stay clickable";
  ASSERT_TRUE(reach("Idle"));
  EXPECT_EQ(frame(p), 2);
  EXPECT_TRUE(shown(p + "/rbOption_cup"));

  // Back while the scene's animation plays: the main scene, and nothing of the scene comes after.
  click(p + "/rbOption_cup");
  d.advance(100);
  click(p + "/pbBack");
  ASSERT_TRUE(reach("Idle"));
  EXPECT_EQ(frame(p), 1);
  EXPECT_NE(running(), nullptr) << "back returns to the main scene, not out of the module";
  // If the end of the abandoned cup animation still took effect, it would show within this second
  // as another state or another frame.
  d.advance(1000);
  EXPECT_EQ(running()->pState(), "Idle");
  EXPECT_EQ(frame(p), 1);
  EXPECT_TRUE(shown(p + "/rbOption_kitchen"));

  // An item without a scene of its own plays its animation and the main scene stays.
  click(p + "/rbOption_sun");
  EXPECT_EQ(running()->pState(), "PlayAnimation");
  ASSERT_TRUE(reach("Idle"));
  EXPECT_EQ(frame(p), 1);
  EXPECT_TRUE(shown(p + "/rbOption_sun"));
  EXPECT_FALSE(shown(p + "/mcAnimation_sun"));
}

// The counterpart of the Learn page's back button: the same button name is put into a Check part,
// where a click must neither end the module nor disturb the question being asked.
TEST_F(FindParts, BackDoesNotEndTheModuleInOtherParts) {
  part("Check", "PartCheck");
  addChild("PartCheck", R"({"name":"pbBack","symbol":"Btn","x":900,"y":600})");
  noMessageIntro();
  start();
  ASSERT_TRUE(reach("PlayQuestion"));
  click("mcPart_0_Check/pbBack");
  ASSERT_NE(running(), nullptr);
  EXPECT_EQ(running()->pState(), "PlayQuestion");
}

// ---- CheckWithSub3 ----

TEST_F(FindParts, TwoTurnsAQuestionAndTheRightBoxIsTickedWhateverTheOutcome) {
  // Loses the first turn of the first question and wins everything after it. Three questions of
  // two turns make six, so the score is 500 / 6, about 83.3, for two stars. The first turn's boxes
  // are cbOption_ and the second's cbOption2_, and vTurn, counted from 0, says which are in use.
  part("CheckWithSub3", "PartTwoTurns");
  noMessageIntro();
  start();
  const std::string p = "mcPart_0_CheckWithSub3";
  ASSERT_TRUE(reach("PlayQuestion"));
  EXPECT_EQ(*record().vTotalQuestions, 6);
  const std::string first = q();
  std::vector<std::string> wrong;
  // Leaves the two options that are wrong for the first question, one for each of its two tries.
  for (std::string o : {"cat", "dog", "sun"})
    if (o != first) wrong.push_back(o);
  EXPECT_TRUE(enabled(p + "/cbOption_" + wrong[0]));
  EXPECT_FALSE(enabled(p + "/cbOption2_" + first)) << "the second turn's boxes wait";

  click(p + "/cbOption_" + wrong[0]);
  EXPECT_EQ(running()->pState(), "TryAgain");
  EXPECT_EQ(sounds(), std::vector<std::string>{"FB_TryAgain.mp3"});
  EXPECT_FALSE(selected(p + "/cbOption_" + wrong[0]));
  ASSERT_TRUE(reach("PlayQuestion"));
  click(p + "/cbOption_" + wrong[1]);
  EXPECT_EQ(running()->pState(), "Wrong");
  EXPECT_TRUE(shown(p + "/mcWrong_" + first));
  ASSERT_TRUE(reach("PlayQuestion"));
  EXPECT_EQ(q(), first) << "the same question, its second turn";
  EXPECT_EQ(*record().vTurn, 1);
  // The right box is ticked although both clicks were on wrong ones, and it is closed along with
  // the rest of the first turn's boxes.
  EXPECT_TRUE(selected(p + "/cbOption_" + first));
  EXPECT_FALSE(enabled(p + "/cbOption_" + first));
  EXPECT_FALSE(enabled(p + "/cbOption_" + wrong[0]));
  EXPECT_TRUE(enabled(p + "/cbOption2_" + first));
  d.advance(50);
  EXPECT_GT(frame(p + "/mcQuestion2_" + first), 1) << "the second turn's question plays";

  click(p + "/cbOption2_" + first);
  EXPECT_EQ(running()->pState(), "Correct");
  EXPECT_TRUE(shown(p + "/mcCorrect2_" + first));
  // Two questions of two turns are left, hence four rounds. next() also accepts the result, so the
  // state is checked again to catch a part that ends early.
  for (int turn = 0; turn < 4; ++turn) {
    ASSERT_TRUE(next());
    ASSERT_EQ(running()->pState(), "PlayQuestion");
    click(p + (*record().vTurn == 0 ? "/cbOption_" : "/cbOption2_") + q());
    EXPECT_EQ(running()->pState(), "Correct");
  }
  ASSERT_TRUE(reach("Result"));
  EXPECT_NEAR(*record().vScore, 500.0 / 6, 1e-9) << "five right turns of six";
  EXPECT_EQ(running()->pResult()->vStars, 2);
}

TEST_F(FindParts, AQuestionClipsSpokenQuestionPlaysBesideIt) {
  // Adds a spoken question for each option and turn, such as CheckWithSub3_0_Question2_cat.mp3,
  // where 0 is the part's number. They must be in the module before it starts.
  for (const char* q : {"cat", "dog", "sun"})
    for (const char* turn : {"Question_", "Question2_"})
      module["symbols"][std::string("CheckWithSub3_0_") + turn + q + ".mp3"] =
          Json::parse(R"({"type":"sound","file":"question.wav"})");
  part("CheckWithSub3", "PartTwoTurns");
  noMessageIntro();
  start();
  const std::string p = "mcPart_0_CheckWithSub3";
  ASSERT_TRUE(reach("PlayQuestion"));
  const std::string asked = q();
  EXPECT_EQ(sounds(), std::vector<std::string>{"CheckWithSub3_0_Question_" + asked + ".mp3"});
  click(p + "/cbOption_" + asked);
  ASSERT_TRUE(reach("PlayQuestion"));
  EXPECT_EQ(sounds(), std::vector<std::string>{"CheckWithSub3_0_Question2_" + asked + ".mp3"});
  // The clip, not the sound, ends the question.
  ASSERT_TRUE(reach("Idle"));
  // Frame 6 is where the second turn's clip comes to rest, so Idle was reached with the clip
  // played out.
  EXPECT_EQ(frame(p + "/mcQuestion2_" + asked), 6);
}

TEST_F(FindParts, TheRepeatPlaysTheQuestionOfTheTurn) {
  part("CheckWithSub3", "PartTwoTurns");
  noMessageIntro();
  start();
  const std::string p = "mcPart_0_CheckWithSub3";
  ASSERT_TRUE(reach("PlayQuestion"));
  const std::string asked = q();
  click(p + "/cbOption_" + asked);
  ASSERT_TRUE(reach("Idle"));
  ASSERT_EQ(*record().vTurn, 1);
  // Puts the first turn's clip back on frame 1, so that a repeat of the wrong turn would show as
  // movement. Afterwards only the second turn's clip may lie between its first frame and frame 6.
  d.find(p + "/mcQuestion_" + asked)->gotoFrame(1, false);
  d.advance(30100);
  EXPECT_EQ(count("Repeat_Question"), 1);
  EXPECT_GT(frame(p + "/mcQuestion2_" + asked), 1);
  EXPECT_LT(frame(p + "/mcQuestion2_" + asked), 6);
  EXPECT_EQ(frame(p + "/mcQuestion_" + asked), 1);
  d.advance(300);
  EXPECT_EQ(count("Repeat_Timer"), 1);
}

// ---- CheckWithProgress ----

TEST_F(FindParts, EachRightAnswerMovesTheFigureOneStepAndTheStepsLimitTheQuestions) {
  // Plays five questions with one second try and one loss. A right answer at the second try counts
  // in full, so four of five give 80. The figure moves on right answers only: it ends on step 4,
  // and the last two questions are both asked from step 3.
  part("CheckWithProgress", "PartProgress");
  noMessageIntro();
  start();
  const std::string p = "mcPart_0_CheckWithProgress";
  const std::string progress = p + "/mcProgress";
  // The path's labels: Start_<p> at p + 1, then Correct_<p>, Wrong_<p>, TryAgain_<p> and their
  // ends from frame 6, six frames a step.
  auto runFrom = [](int vBase, int vStep) { return 6 + 6 * vStep + vBase; };
  std::set<std::string> asked;
  for (int n = 0; n < 5; ++n) {
    ASSERT_TRUE(reach("PlayQuestion"));
    asked.insert(q());
    EXPECT_EQ(frame(p + "/mcQuestions"), std::stoi(q()) + 1);
    // Taken before any click, as a right answer changes vProgress while the expected frames belong
    // to the step where the run began.
    const int step = *record().vProgress;
    EXPECT_EQ(frame(progress), step + 1) << "the figure stands at Start_" << step;
    // One wrong choice, after which the code falls through to the right one below. The step is 1
    // here, so the try-again run starts at frame 6 + 6 * 1 + 4 = 16.
    if (n == 1) {
      click(p + "/pbOption_2");
      EXPECT_EQ(running()->pState(), "TryAgain");
      EXPECT_TRUE(shown(p + "/mcQuestions/mcTryAgain"));
      EXPECT_EQ(frame(progress), runFrom(4, step));
      ASSERT_TRUE(reach("PlayQuestion"));
    }
    // Both tries are spent, so the right answer below must be skipped. The step is 3 and the wrong
    // run starts at frame 6 + 6 * 3 + 2 = 26.
    if (n == 3) {
      click(p + "/pbOption_1");
      ASSERT_TRUE(reach("PlayQuestion"));
      click(p + "/pbOption_2");
      EXPECT_EQ(running()->pState(), "Wrong");
      EXPECT_TRUE(shown(p + "/mcQuestions/mcWrong"));
      EXPECT_EQ(frame(progress), runFrom(2, step));
      continue;
    }
    click(p + "/pbOption_0");
    EXPECT_EQ(running()->pState(), "Correct");
    EXPECT_TRUE(shown(p + "/mcQuestions/mcCorrect"));
    EXPECT_FALSE(shown(p + "/mcQuestions/mcWrong"));
    EXPECT_EQ(frame(progress), runFrom(0, step));
    d.advance(50);
    EXPECT_EQ(frame(progress), runFrom(1, step)) << "the run stops at Correct_<p>_End";
  }
  ASSERT_TRUE(reach("Result"));
  EXPECT_EQ(asked.size(), 5u) << "eight questions, five steps";
  EXPECT_EQ(*record().vProgress, 4);
  EXPECT_EQ(*record().vScore, 80);
  EXPECT_EQ(running()->pResult()->vStars, 2);
}

// The module must start and ask its question despite the missing label, as that part runs outside
// errorOf. The error is due only when the first right answer needs the run of step 0, and it may
// come from the click or from the time after it.
TEST_F(FindParts, AProgressRunWithoutItsEndIsAnArtworkErrorNamingIt) {
  dropLabel("Progress", "Correct_0_End");
  part("CheckWithProgress", "PartProgress");
  noMessageIntro();
  start();
  ASSERT_TRUE(reach("PlayQuestion"));
  const std::string error = errorOf([&] {
    click("mcPart_0_CheckWithProgress/pbOption_0");
    d.advance(100);
  });
  EXPECT_NE(error.find("mcProgress of mcPart_0_CheckWithProgress has Correct_0 but no "
                       "Correct_0_End"),
            std::string::npos)
      << error;
}

// Here the repeat enters PlayQuestion again with the same question. The second wait shows that the
// repeat is not a single one: after the next Idle another 30 seconds bring it back.
TEST_F(FindParts, AProgressQuestionComesAgainAfter30Seconds) {
  part("CheckWithProgress", "PartProgress");
  noMessageIntro();
  start();
  ASSERT_TRUE(reach("Idle"));
  const std::string asked = q();
  d.advance(30001);
  EXPECT_EQ(count("Repeat_Question"), 1);
  EXPECT_EQ(running()->pState(), "PlayQuestion");
  EXPECT_EQ(q(), asked);
  ASSERT_TRUE(reach("Idle"));
  d.advance(30001);
  EXPECT_EQ(count("Repeat_Question"), 2);
}

// ---- CheckWithListen ----

TEST_F(FindParts, ListenFirstThenChooseAndAfterAWrongAnswerSeeTheRightOne) {
  // The message clip keeps its introduction here, unlike in most of these tests, so that its
  // absence from the stage means something. The answer key holds one letter per question number:
  // question 1 of "aba" has the right option b. One question is lost and two are won, which gives
  // 200 / 3.
  part("CheckWithListen", "PartListen");
  start();
  const std::string p = "mcPart_0_CheckWithListen";
  const std::string key = "aba";
  ASSERT_TRUE(reach("PlayQuestion"));
  EXPECT_FALSE(shown("mcMessages")) << "only the part's own introduction is played";
  EXPECT_TRUE(shown(p + "/mcOptions/pbAudio_a"));
  click(p + "/mcOptions/pbAudio_b");
  EXPECT_EQ(sounds(), std::vector<std::string>{"Audio_b.mp3"});

  // A wrong answer twice: the second try starts the question at its "Repeat" label, and the
  // answer is shown before the next question.
  std::string right(1, key[std::stoul(q())]);
  std::string wrong = right == "a" ? "b" : "a";
  click(p + "/mcOptions/rbOption_" + wrong);
  EXPECT_EQ(running()->pState(), "TryAgain");
  EXPECT_FALSE(shown(p + "/mcOptions/pbAudio_a"));
  EXPECT_EQ(sounds(), std::vector<std::string>{"FB_TryAgain.mp3"});
  ASSERT_TRUE(reach("PlayQuestion"));
  EXPECT_GE(frame(p + "/mcQuestions/mcQuestion"), 5);
  EXPECT_TRUE(shown(p + "/mcOptions/pbAudio_a"));
  click(p + "/mcOptions/rbOption_" + wrong);
  EXPECT_EQ(running()->pState(), "Wrong");
  EXPECT_EQ(sounds(), std::vector<std::string>{"FB_Wrong.mp3"}) << "no wrong clip: the sound";
  ASSERT_TRUE(reach("ShowAnswer"));
  EXPECT_TRUE(shown(p + "/mcOptions/mcAnswer"));
  const std::string lost = q();

  for (int n = 0; n < 2; ++n) {
    ASSERT_TRUE(reach("PlayQuestion"));
    EXPECT_NE(q(), lost);
    EXPECT_FALSE(shown(p + "/mcOptions/mcAnswer"));
    EXPECT_EQ(frame(p + "/mcOptions"), std::stoi(q()) + 1);
    EXPECT_LT(frame(p + "/mcQuestions/mcQuestion"), 5) << "a first try starts at frame 1";
    right = std::string(1, key[std::stoul(q())]);
    click(p + "/mcOptions/rbOption_" + right);
    EXPECT_EQ(running()->pState(), "Correct");
    // Only option a is expected to show a clip of its own for a right answer; for b the common
    // sound has to take its place.
    if (right == "a") {
      EXPECT_TRUE(shown(p + "/mcCorrect_a"));
    } else {
      EXPECT_EQ(sounds(), std::vector<std::string>{"FB_Correct.mp3"});
    }
  }
  ASSERT_TRUE(reach("Result"));
  EXPECT_NEAR(*record().vScore, 200.0 / 3, 1e-9);
}

TEST_F(FindParts, AListenQuestionRepeatsFromItsRepeatLabel) {
  // Frame 5 is the first that a repeat may show, whereas a first try begins below it. The timer is
  // checked 200 ms later, when the repeated question has had time to finish.
  part("CheckWithListen", "PartListen");
  start();
  const std::string clip = "mcPart_0_CheckWithListen/mcQuestions/mcQuestion";
  ASSERT_TRUE(reach("Idle"));
  d.advance(30050);
  EXPECT_EQ(count("Repeat_Question"), 1);
  EXPECT_GE(frame(clip), 5);
  d.advance(200);
  EXPECT_EQ(count("Repeat_Timer"), 1);
}

// The answer key is shorter than the questions: a question past its end has no right answer.
struct ShortKeyCase {
  const char* klass;
  const char* type;
  const char* symbol;
  const char* key;  // one character: the right option of question 0 alone
  // The state after a first wrong choice: TryAgain where the class gives a second try, Wrong where
  // it does not.
  const char* wrongState;
};

class ShortKey : public FindParts, public ::testing::WithParamInterface<ShortKeyCase> {};

TEST_P(ShortKey, AQuestionPastTheEndOfTheKeyIsWrong) {
  // Clicks the same option for all three questions. It is right for question 0, whose answer is
  // the key's single character; questions 1 and 2 have no character, so the click must count as
  // wrong and not raise an error. One of three gives a score of 100 / 3.
  const ShortKeyCase& c = GetParam();
  module["class"] = c.klass;
  childOf(c.symbol, "tfAnswers")["text"] = c.key;
  part(c.type, c.symbol);
  noMessageIntro();
  start();
  const std::string p = std::string("mcPart_0_") + c.type;
  for (int n = 0; n < 3; ++n) {
    // Waits for Idle rather than for the start of the question, so that each click comes after the
    // question has been played.
    ASSERT_TRUE(next("Idle"));
    ASSERT_NE(running()->pState(), "Result");
    const bool inKey = q() == "0";
    click(p + "/mcOptions/rbOption_" + c.key);
    EXPECT_EQ(running()->pState(), inKey ? "Correct" : c.wrongState) << "question " << q();
    // With a second try the question is still open, so it has to be lost once more before the next
    // one can come.
    if (!inKey && std::string(c.wrongState) == "TryAgain") {
      ASSERT_TRUE(reach("PlayQuestion"));
      click(p + "/mcOptions/rbOption_" + c.key);
    }
  }
  ASSERT_TRUE(reach("Result"));
  EXPECT_NEAR(*record().vScore, 100.0 / 3, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Classes, ShortKey,
    ::testing::Values(ShortKeyCase{"cHintFind", "CheckWithListen", "PartListen", "a", "TryAgain"},
                      ShortKeyCase{"cHintFind_TrueFalse", "YesNo", "PartYesNo", "y", "Wrong"}));

// ---- cHintFind_TrueFalse ----

class TrueFalse : public FindParts {
 protected:
  // Runs after the base constructors have filled the module, so this class name replaces the one
  // they left.
  TrueFalse() { module["class"] = "cHintFind_TrueFalse"; }
};

TEST_F(TrueFalse, OneTryAQuestionAndTheAnswerIsAlwaysShown) {
  // Answers the first question wrongly and the other two rightly. For question 0 the key gives y,
  // so n is clicked. Whatever the outcome, ShowAnswer follows: mcAnswer is expected after the
  // wrong answer and mcCorrect after a right one, never both. Two of three give two stars, and
  // vHasScore is 1, unlike in the unscored class.
  part("YesNo", "PartYesNo");
  noMessageIntro();
  start();
  ASSERT_NE(dynamic_cast<cHintFind_TrueFalse*>(running()), nullptr);
  const std::string p = "mcPart_0_YesNo";
  const std::string key = "yny";
  auto other = [](const std::string& vAnswer) { return vAnswer == "y" ? "n" : "y"; };

  ASSERT_TRUE(reach("PlayQuestion"));
  EXPECT_TRUE(shown(p + "/mcOptions/rbOption_y"));
  EXPECT_EQ(frame(p + "/mcQuestions"), std::stoi(q()) + 1);
  click(p + "/mcOptions/rbOption_" + other(std::string(1, key[std::stoul(q())])));
  EXPECT_EQ(running()->pState(), "Wrong") << "one try";
  EXPECT_EQ(sounds(), std::vector<std::string>{"FB_Wrong.mp3"});
  ASSERT_TRUE(reach("ShowAnswer"));
  EXPECT_TRUE(shown(p + "/mcOptions/mcAnswer"));
  EXPECT_FALSE(shown(p + "/mcOptions/mcCorrect"));

  for (int n = 0; n < 2; ++n) {
    ASSERT_TRUE(reach("PlayQuestion"));
    EXPECT_FALSE(shown(p + "/mcOptions/mcAnswer"));
    click(p + "/mcOptions/rbOption_" + std::string(1, key[std::stoul(q())]));
    EXPECT_EQ(running()->pState(), "Correct");
    EXPECT_EQ(sounds(), std::vector<std::string>{"FB_Correct.mp3"});
    ASSERT_TRUE(reach("ShowAnswer"));
    EXPECT_TRUE(shown(p + "/mcOptions/mcCorrect"));
    EXPECT_FALSE(shown(p + "/mcOptions/mcAnswer"));
  }
  ASSERT_TRUE(reach("Result"));
  EXPECT_NEAR(*record().vScore, 200.0 / 3, 1e-9);
  EXPECT_EQ(running()->pResult()->vHasScore, 1);
  EXPECT_EQ(running()->pResult()->vStars, 2);
  EXPECT_EQ(frame("mcMessages"), 5) << "at Result_2";
}

TEST_F(TrueFalse, InYesNo2TheOptionsAppearOnlyOnceTheQuestionIsHeard) {
  // Uses the same symbol as the YesNo tests, so the hidden options come from the part type and not
  // from the artwork. They are checked at the start and again 200 ms later, to catch options that
  // appear while the question is still playing.
  part("YesNo2", "PartYesNo");
  noMessageIntro();
  start();
  const std::string p = "mcPart_0_YesNo2";
  ASSERT_TRUE(reach("PlayQuestion"));
  EXPECT_TRUE(shown(p + "/mcOptions"));
  EXPECT_FALSE(shown(p + "/mcOptions/rbOption_y"));
  d.advance(200);
  EXPECT_FALSE(shown(p + "/mcOptions/rbOption_n"));
  ASSERT_TRUE(reach("Idle"));
  EXPECT_TRUE(shown(p + "/mcOptions/rbOption_y"));
  EXPECT_TRUE(shown(p + "/mcOptions/rbOption_n"));
  // After a right answer the question makes way for the answer.
  click(p + "/mcOptions/rbOption_" + std::string(1, "yny"[std::stoul(q())]));
  ASSERT_TRUE(reach("ShowAnswer"));
  EXPECT_FALSE(shown(p + "/mcQuestions"));
  EXPECT_TRUE(shown(p + "/mcOptions/mcCorrect"));
  ASSERT_TRUE(reach("PlayQuestion"));
  EXPECT_FALSE(shown(p + "/mcOptions/rbOption_y")) << "hidden again for the next question";
}

TEST_F(TrueFalse, AnUnansweredQuestionIsHeardAgainAndTheIntroductionStays) {
  // Gives the part an introduction of its own, a clip expected to rest on frame 4 and to stay
  // visible during the questions.
  addChild("PartYesNo", R"({"name":"mcStart","symbol":"Anim4","x":600,"y":400})");
  part("YesNo", "PartYesNo");
  noMessageIntro();
  start();
  const std::string clip = "mcPart_0_YesNo/mcQuestions/mcQuestion";
  ASSERT_TRUE(reach("Idle"));
  EXPECT_TRUE(shown("mcPart_0_YesNo/mcStart")) << "the introduction stays at its last frame";
  EXPECT_EQ(frame("mcPart_0_YesNo/mcStart"), 4);
  EXPECT_EQ(frame(clip), 8);
  d.advance(30001);
  EXPECT_EQ(count("Repeat_Question"), 1);
  // The clip had come to rest on frame 8, so a lower frame shows that it was started again. The
  // state stays Idle meanwhile, whereas a CheckWithProgress part goes back to PlayQuestion.
  EXPECT_LT(frame(clip), 8);
  EXPECT_EQ(running()->pState(), "Idle");
  d.advance(400);
  EXPECT_EQ(count("Repeat_Timer"), 1);
}

// ---- cHintFind_NoScore ----

class NoScore : public FindParts {
 protected:
  NoScore() { module["class"] = "cHintFind_NoScore"; }
};

TEST_F(NoScore, EveryWrongChoiceIsTriedAgainAndFiveQuestionsAreAsked) {
  // Tries all five wrong options on the first question, which would use up the tries of a scored
  // part, and then answers it and four more rightly. As no score is kept, the result has no stars
  // and the message clip stands at frame 7 instead of at a label for a number of stars.
  part("CheckNoLimit", "PartNoLimit");
  noMessageIntro();
  start();
  ASSERT_NE(dynamic_cast<cHintFind_NoScore*>(running()), nullptr);
  const std::string p = "mcPart_0_CheckNoLimit";
  std::set<std::string> asked;
  for (int n = 0; n < 5; ++n) {
    ASSERT_TRUE(reach("PlayQuestion"));
    const std::string question = q();
    asked.insert(question);
    // At the first question, every other option one after the other: each is tried again and
    // the question stays.
    for (std::string wrong : {"a", "b", "c", "d", "e", "f"}) {
      // Skips the right option, and skips the whole list for the later questions, which are
      // answered at once.
      if (wrong == question || n > 0) continue;
      ASSERT_TRUE(reach("PlayQuestion"));
      click(p + "/rbOption_" + wrong);
      ASSERT_EQ(running()->pState(), "TryAgain");
      if (wrong == "b") {
        EXPECT_TRUE(shown(p + "/mcTryAgain_b"));
        EXPECT_FALSE(shown(p + "/rbOption_b")) << "the option makes way for its feedback";
      } else {
        // Option c has a try-again sound of its own; the others fall back on the common one.
        EXPECT_EQ(sounds(), std::vector<std::string>{wrong == "c" ? "CheckNoLimit_0_TryAgain_c.mp3"
                                                                  : "FB_TryAgain.mp3"});
      }
      ASSERT_TRUE(reach("PlayQuestion"));
      EXPECT_TRUE(shown(p + "/rbOption_" + wrong));
      EXPECT_EQ(q(), question);
    }
    click(p + "/rbOption_" + question);
    EXPECT_EQ(running()->pState(), "Correct");
    EXPECT_TRUE(shown(p + "/mcCorrect_" + question));
  }
  ASSERT_TRUE(reach("Result"));
  EXPECT_EQ(asked.size(), 5u) << "six questions, at most five asked";
  EXPECT_EQ(running()->pResult()->vHasScore, 0);
  EXPECT_EQ(running()->pResult()->vStars, 0);
  EXPECT_EQ(frame("mcMessages"), 7) << "at Result";
}

TEST_F(NoScore, AnUnansweredQuestionEntersPlayQuestionAgain) {
  // The repeat goes through PlayQuestion, so the question's sound is heard again, and a second
  // wait brings a second repeat.
  part("CheckNoLimit", "PartNoLimit");
  noMessageIntro();
  start();
  ASSERT_TRUE(reach("Idle"));
  const std::string asked = q();
  d.advance(30001);
  EXPECT_EQ(count("Repeat_Question"), 1);
  EXPECT_EQ(running()->pState(), "PlayQuestion");
  EXPECT_EQ(sounds(), std::vector<std::string>{"CheckNoLimit_0_Question_" + asked + ".mp3"});
  ASSERT_TRUE(reach("Idle"));
  d.advance(30001);
  EXPECT_EQ(count("Repeat_Question"), 2);
}

// Both variant classes offer Learn pages beside their own types.
class VariantLearn : public FindParts, public ::testing::WithParamInterface<const char*> {};

TEST_P(VariantLearn, LearnPagesPlayTheirOptionsAnimations) {
  module["class"] = GetParam();
  part("Learn", "PartLearn");
  noMessageIntro();
  start();
  const std::string p = "mcPart_0_Learn";
  ASSERT_TRUE(reach("Idle"));
  const bool trueFalse = dynamic_cast<cHintFind_TrueFalse*>(running()) != nullptr;
  // The parameter is a plain character pointer; making one side a std::string compares the texts
  // and not the addresses.
  ASSERT_EQ(trueFalse, GetParam() == std::string("cHintFind_TrueFalse"));
  click(p + "/rbOption_dog");
  EXPECT_EQ(running()->pState(), "PlayAnimation");
  EXPECT_TRUE(shown(p + "/mcAnimation_dog"));
  ASSERT_TRUE(reach("Idle"));
  // Once the option's animation is over, the base animation has to be on the stage again.
  EXPECT_TRUE(shown(p + "/mcAnimation_Base"));
}

INSTANTIATE_TEST_SUITE_P(Classes, VariantLearn,
                         ::testing::Values("cHintFind_TrueFalse", "cHintFind_NoScore"));

}  // namespace
