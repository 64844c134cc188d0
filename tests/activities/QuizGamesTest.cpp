// The quiz games played through fixture modules on the virtual clock: question cards, the clock
// game, basketball, golf and typed answers. fixtures/quiz.ovm adds their symbols to the find
// fixtures.
#include <gtest/gtest.h>

#include <functional>

#include "Error.h"
#include "FindScene.h"
#include "SceneProbe.h"
#include "cHintFind_Basketball.h"
#include "cHintFind_Golf.h"
#include "cHintFind_Multiple.h"
#include "cHintFind_Time.h"
#include "cHintInput.h"

namespace {

// Base of the quiz fixtures. Its constructor registers the activity classes and merges the quiz
// symbols into the inherited module description; a derived fixture then names the class to run,
// and each test adds parts or edits symbols. All of that has to come before start(), since the
// running activity is built from the description.
class Quiz : public FindScene {
 protected:
  Quiz() {
    cSys::fAddDefinition<cHintFind_Multiple>();
    cSys::fAddDefinition<cHintFind_Time>();
    cSys::fAddDefinition<cHintFind_Basketball>();
    cSys::fAddDefinition<cHintFind_Golf>();
    cSys::fAddDefinition<cHintInput>();
    // The files are merged in this order, so a symbol in quiz.ovm replaces one of the same name
    // from find_parts.ovm or from the description already there.
    for (const char* file : {"/fixtures/find_parts.ovm", "/fixtures/quiz.ovm"}) {
      std::ifstream in(std::string(OVAN_TEST_DATA) + file);
      std::stringstream text;
      text << in.rdbuf();
      const Json more = Json::parse(text.str());
      for (const auto& [name, symbol] : more["symbols"].asObject())
        module["symbols"][name] = symbol;
    }
  }

  // Null unless the top module is a cOvan_Main, so the helpers that go through it need a started
  // activity.
  cOvan_Main* running() { return dynamic_cast<cOvan_Main*>(d.runtime().topModule()); }
  const cOvan_Main::PartRecord& record(int vPart = 0) {
    return running()->pPartList()[static_cast<std::size_t>(vPart)];
  }
  std::string q() { return running()->fQuestion(); }

  ::testing::AssertionResult reach(const std::string& vState, double vMaxMs = 10000) {
    return SceneProbe::reach(d, vState, vMaxMs);
  }
  bool enabled(const std::string& vPath) {
    return dynamic_cast<cDisplayObject*>(cSys::fGetObject(d.find(vPath).get()))->pEnabled();
  }
  // Returns a reference into the module description, so assigning through it changes what start()
  // will build. Children without a name are passed over, and a name that isn't found throws, which
  // stops a test from quietly editing nothing.
  Json& childOf(const std::string& vSymbol, const std::string& vName) {
    for (auto& child : module["symbols"][vSymbol]["children"].array())
      if (child.contains("name") && child["name"].asString() == vName) return child;
    throw std::runtime_error("no " + vName + " in " + vSymbol);
  }
  // Removes each label of that name; a name that isn't there changes nothing and raises no error.
  void dropLabel(const std::string& vSymbol, const std::string& vLabel) {
    std::erase_if(module["symbols"][vSymbol]["labels"].array(),
                  [&](const Json& l) { return l["name"].asString() == vLabel; });
  }
  // Gives the message of an Error thrown by vRun, or an empty text when nothing is thrown. Other
  // exceptions pass through. A test that searches the result for a clip's name therefore fails if
  // the error never comes.
  static std::string errorOf(const std::function<void()>& vRun) {
    try {
      vRun();
    } catch (const Error& e) {
      return e.what();
    }
    return "";
  }
  std::string text(const std::string& vPath) { return d.find(vPath)->text(); }
};

// ---- cHintFind_Multiple ----

class Cards : public Quiz {
 protected:
  Cards() { module["class"] = "cHintFind_Multiple"; }
};

TEST_F(Cards, ACardIsLeftOnlyOnceEachOfItsQuestionsIsAnsweredWithTwoTriesEach) {
  part("CheckMultiple", "PartCards");
  start();
  auto* cards = dynamic_cast<cHintFind_Multiple*>(running());
  ASSERT_NE(cards, nullptr);
  const std::string p = "mcPart_0_CheckMultiple/";
  ASSERT_TRUE(reach("Idle")) << "no introduction: the first card waits for a question";
  EXPECT_FALSE(shown("mcMessages"));
  // "dog" and "cat" on one card and "sun" on the other: the count runs over the cards of the part,
  // not over the card on show.
  EXPECT_EQ(record().vTotalQuestions, 3);
  const std::string first = q();
  // Either card may come first, so the test reads which one is showing and works out the other
  // from it.
  const std::string other = first == "mcQuestion_a" ? "mcQuestion_b" : "mcQuestion_a";
  EXPECT_TRUE(shown(p + first));
  EXPECT_FALSE(shown(p + other));
  EXPECT_FALSE(enabled(p + first + "/mcPicture"));

  int right = 0;
  for (const std::string& card : {first, other}) {
    const std::vector<std::string> asks = card == "mcQuestion_a"
                                              ? std::vector<std::string>{"dog", "cat"}
                                              : std::vector<std::string>{"sun"};
    for (const std::string& x : asks) {
      ASSERT_TRUE(reach("Idle"));
      ASSERT_EQ(q(), card);
      const std::string c = p + card + "/";
      EXPECT_TRUE(shown(c + "pbQuestion_" + x));
      click(c + "pbQuestion_" + x);
      EXPECT_EQ(running()->pState(), "PlayQuestion");
      EXPECT_EQ(cards->pCurrQuestion(), x);
      EXPECT_FALSE(shown(c + "pbQuestion_" + x));
      EXPECT_TRUE(shown(c + "mcQuestion_" + x));
      // The wrong option must be another picture on the same card. For "dog" it is "cat", which is
      // also a question of that card, so an option that is right for one question is still judged
      // against the one being asked.
      const std::string wrong = card == "mcQuestion_a" ? (x == "cat" ? "cow" : "cat") : "cup";
      if (x == "dog") {
        // Two wrong tries lose the question.
        click(c + "mcPicture/pbOption_" + wrong);
        EXPECT_EQ(running()->pState(), "TryAgain");
        EXPECT_EQ(sounds(), std::vector<std::string>{"FB_TryAgain.mp3"});
        ASSERT_TRUE(reach("PlayQuestion"));
        click(c + "mcPicture/pbOption_" + wrong);
        EXPECT_EQ(running()->pState(), "Wrong");
        EXPECT_TRUE(shown(c + "mcPicture/mcWrong_dog"));
        EXPECT_FALSE(shown(c + "mcPicture/pbOption_dog"));
      } else {
        click(c + "mcPicture/pbOption_" + x);
        EXPECT_EQ(running()->pState(), "Correct");
        EXPECT_TRUE(shown(c + "mcPicture/mcCorrect_" + x));
        ++right;
      }
      // Only the last question of the second card leads to Result. With card a first the stops are
      // Idle after "dog", Idle after "cat" and Result after "sun"; with card b first they are Idle
      // after "sun", Idle after "dog" and Result after "cat".
      ASSERT_TRUE(reach(x == asks.back() && card == other ? "Result" : "Idle"));
      // This holds only after "dog", the one question with another still to come on its card.
      // After a card's last question the activity has moved on, so the old card can't be checked.
      if (running()->pState() == "Idle" && x != asks.back()) {
        EXPECT_FALSE(enabled(c + "pbQuestion_" + x)) << "a question is asked once";
        EXPECT_TRUE(shown(c + "mcPicture/pbOption_" + x));
        EXPECT_TRUE(cards->pCurrQuestion().empty());
      }
    }
  }
  ASSERT_TRUE(reach("Result"));
  EXPECT_EQ(right, 2);
  // "dog" was lost and "cat" and "sun" were right, so 2 of 3 gives 66.67 percent, and that earns
  // two stars.
  EXPECT_NEAR(*record().vScore, 200.0 / 3, 1e-9) << "scored out of every question of every card";
  EXPECT_EQ(running()->pResult()->vStars, 2);
}

TEST_F(Cards, AnUnansweredCardQuestionIsHeardAgainAndAnOptionWaitsForAQuestion) {
  part("CheckMultiple", "PartCards");
  start();
  ASSERT_TRUE(reach("Idle"));
  const bool a = q() == "mcQuestion_a";
  const std::string c = "mcPart_0_CheckMultiple/" + q() + "/";
  // Before a question is chosen the picture's options answer nothing.
  click(c + (a ? "mcPicture/pbOption_cat" : "mcPicture/pbOption_sun"));
  EXPECT_EQ(running()->pState(), "Idle");
  click(c + (a ? "pbQuestion_cat" : "pbQuestion_sun"));
  ASSERT_TRUE(reach("Idle"));
  // One millisecond past thirty seconds of waiting is enough for the question to be repeated once,
  // with the state still Idle; the timer's own signal is looked for only after another half
  // second.
  d.advance(30001);
  EXPECT_EQ(count("Repeat_Question"), 1);
  EXPECT_EQ(running()->pState(), "Idle");
  d.advance(500);
  EXPECT_EQ(count("Repeat_Timer"), 1);
}

// ---- cHintFind_Time ----

class Clock : public Quiz {
 protected:
  Clock() { module["class"] = "cHintFind_Time"; }
  void key(const std::string& vPart, int vDigit) {
    click(vPart + "/pbOption_" + std::to_string(vDigit));
  }
  // Lists the enabled digits in rising order. Comparing the whole list checks the keys that must
  // be off as well as those that must be on.
  std::vector<int> enabledKeys(const std::string& vPart) {
    std::vector<int> keys;
    for (int k = 0; k <= 9; ++k)
      if (enabled(vPart + "/pbOption_" + std::to_string(k))) keys.push_back(k);
    return keys;
  }
};

TEST_F(Clock, ALearnPageSpeaksTheTimeEnteredAndTheKeysKeepItBetweenOneAndTwelve) {
  part("Learn", "PartClockLearn");
  noMessageIntro();
  start();
  const std::string p = "mcPart_0_Learn";
  ASSERT_TRUE(reach("Idle"));
  // An hour is written with two digits from 01 to 12, so the first can only be 0 or 1.
  EXPECT_EQ(enabledKeys(p), (std::vector<int>{0, 1}));
  EXPECT_EQ(frame(p + "/mcTime_0"), 1) << "at Blank";
  EXPECT_TRUE(shown(p + "/mcTime_0/mcHighlight"));
  EXPECT_FALSE(shown(p + "/mcTime_1/mcHighlight"));
  key(p, 1);
  // After a leading 1 only 10, 11 and 12 are left, so the second digit stops at 2.
  EXPECT_EQ(enabledKeys(p), (std::vector<int>{0, 1, 2}));
  // A slot shows Blank at frame 1 and digit n at frame n + 2, so 0 stands at frame 2 and 1 at
  // frame 3.
  EXPECT_EQ(frame(p + "/mcTime_0"), 3) << "at Time_1";
  EXPECT_FALSE(shown(p + "/mcTime_0/mcHighlight"));
  EXPECT_TRUE(shown(p + "/mcTime_1/mcHighlight"));
  key(p, 0);
  // The third digit is the tens of the minutes, which end at 59; the fourth may be any digit.
  EXPECT_EQ(enabledKeys(p), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  key(p, 3);
  EXPECT_EQ(enabledKeys(p).size(), 10u);
  key(p, 0);
  // The fourth digit completes the time by itself, with no Enter key. The keys are off while the
  // time is spoken, so nothing can be typed into a finished time.
  EXPECT_EQ(running()->pState(), "PlayTime");
  EXPECT_TRUE(enabledKeys(p).empty());
  EXPECT_EQ(sounds(), (std::vector<std::string>{"Hour_10.mp3"}));
  ASSERT_TRUE(reach("Idle"));
  EXPECT_EQ(dynamic_cast<cHintFind_Time*>(running())->pStep(), 0);
  EXPECT_EQ(frame(p + "/mcTime_3"), 1) << "the clock is cleared";
  key(p, 0);
  // After a leading 0 the hour 00 is ruled out, so the 0 key is off and 1 to 9 remain.
  EXPECT_EQ(enabledKeys(p), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // With the 0 typed above this makes 07:00. A full hour starts with the clip "Hour_07_0", while
  // 10:30 started with the plain "Hour_10".
  for (int k : {7, 0, 0}) key(p, k);
  EXPECT_EQ(sounds(), (std::vector<std::string>{"Hour_07_0.mp3"}));
}

TEST_F(Clock, ACheckPageAsksEachTimeAndShowsTheRightOneAfterTwoWrongTries) {
  part("Check", "PartClockCheck");
  noMessageIntro();
  start();
  const std::string p = "mcPart_0_Check";
  ASSERT_TRUE(reach("Idle"));
  EXPECT_EQ(running()->pPartList().size(), 1u);
  EXPECT_FALSE(shown(p + "/mcQuestion_" + q())) << "the question clip speaks but stays hidden";
  EXPECT_EQ(enabledKeys(p).size(), 10u) << "no key is restricted in Check";
  // Types a time digit by digit. As on the learning page, the fourth digit hands it in, so the
  // state can be checked right after the call.
  auto enter = [&](const std::string& vTime) {
    for (char ch : vTime) key(p, ch - '0');
  };
  // First question: wrong twice, then the right time stands in the slots.
  const std::string first = q();
  // 9999 is no time on a clock, so it is wrong whichever question comes first. It can be typed
  // only because Check leaves every key on.
  enter("9999");
  EXPECT_EQ(running()->pState(), "TryAgain");
  EXPECT_EQ(sounds(), std::vector<std::string>{"FB_TryAgain.mp3"});
  ASSERT_TRUE(reach("PlayQuestion"));
  EXPECT_EQ(frame(p + "/mcTime_0"), 1) << "cleared for the next try";
  enter("9999");
  EXPECT_EQ(running()->pState(), "Wrong");
  EXPECT_EQ(sounds(), std::vector<std::string>{"FB_Wrong.mp3"});
  ASSERT_TRUE(reach("ShowAnswer"));
  for (int i = 0; i < 4; ++i) {
    // The character becomes its digit and then its frame: for "1215" the slots stand at frames 3,
    // 4, 3 and 7.
    EXPECT_EQ(frame(p + "/mcTime_" + std::to_string(i)),
              first[static_cast<std::size_t>(i)] - '0' + 2);
    EXPECT_TRUE(shown(p + "/mcTime_" + std::to_string(i) + "/mcHighlight"));
  }
  // The others: right at once.
  for (int n = 0; n < 2; ++n) {
    ASSERT_TRUE(reach("PlayQuestion"));
    EXPECT_NE(q(), first);
    // A digit mid-question ends the question's clip and waits 30 seconds again.
    key(p, q()[0] - '0');
    EXPECT_EQ(dynamic_cast<cHintFind_Time*>(running())->pStep(), 1);
    // The first digit is already in, so only the other three are typed: for "1215" that is "215".
    enter(q().substr(1));
    EXPECT_EQ(running()->pState(), "Correct");
    EXPECT_EQ(sounds(), std::vector<std::string>{"FB_Correct.mp3"});
  }
  ASSERT_TRUE(reach("Result"));
  EXPECT_NEAR(*record().vScore, 200.0 / 3, 1e-9);
  EXPECT_EQ(running()->pResult()->vStars, 2);
}

TEST_F(Clock, ATimeThatIsNotFourDigitsIsAnArtworkErrorNamingItsClip) {
  // The name is changed in the description before start(), so the activity meets the bad clip when
  // it reads its questions.
  childOf("PartClockCheck", "mcQuestion_1215")["name"] = "mcQuestion_12h5";
  part("Check", "PartClockCheck");
  noMessageIntro();
  // Both calls are inside, so the error is caught whether it comes from start() or while time
  // passes. What reach() returns doesn't matter here.
  const std::string error = errorOf([&] {
    start();
    reach("Idle");
  });
  EXPECT_NE(error.find("mcQuestion_12h5"), std::string::npos) << error;
  EXPECT_NE(error.find("four digits"), std::string::npos) << error;
}

// ---- cHintFind_Basketball ----

class Basketball : public Quiz {
 protected:
  Basketball() {
    module["class"] = "cHintFind_Basketball";
    childOf("Main", "mcMessages")["symbol"] = "BallMessages";
    addChild("Main", R"({"name":"mcGame","symbol":"BallGame"})");
  }
  // The question's name is a number that picks a letter from "aba": questions 0 and 2 are answered
  // by option a, question 1 by option b. This must agree with the options drawn in BallGame.
  std::string answer() { return std::string(1, "aba"[std::stoul(q())]); }
  std::string miss() { return answer() == "a" ? "b" : "a"; }
};

TEST_F(Basketball, OneTryAQuestionAndTheStarsAreTheBandOfTheGamesScore) {
  start();
  auto* game = dynamic_cast<cHintFind_Basketball*>(running());
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(reach("StartGame"));
  EXPECT_TRUE(shown("mcMessages")) << "the game opens with its message";
  EXPECT_EQ(frame("mcMessages"), 2);
  ASSERT_TRUE(reach("PlayQuestion"));
  // Frames count from 1 and questions from 0, so question 0 stands at frame 1.
  EXPECT_EQ(frame("mcGame/mcQuestions"), std::stoi(q()) + 1);
  EXPECT_EQ(frame("mcGame/mcOptions"), std::stoi(q()) + 1);
  EXPECT_TRUE(shown("mcGame/mcOptions/rbOption_a"));
  // A miss: no second try, the right answer is shown.
  const std::string x = miss();
  click("mcGame/mcOptions/rbOption_" + x);
  EXPECT_EQ(running()->pState(), "Wrong");
  EXPECT_TRUE(shown("mcGame/mcWrong_" + x));
  EXPECT_FALSE(shown("mcGame/mcQuestions"));
  ASSERT_TRUE(reach("ShowAnswer"));
  EXPECT_TRUE(shown("mcGame/mcOptions/mcAnswer"));
  for (int n = 0; n < 2; ++n) {
    ASSERT_TRUE(reach("PlayQuestion"));
    EXPECT_FALSE(shown("mcGame/mcWrong_" + x));
    const std::string y = answer();
    click("mcGame/mcOptions/rbOption_" + y);
    EXPECT_EQ(running()->pState(), "Correct");
    EXPECT_TRUE(shown("mcGame/mcCorrect_" + y));
    EXPECT_TRUE(shown("mcGame/mcOptions/mcCorrect"));
  }
  ASSERT_TRUE(reach("Summary"));
  EXPECT_NEAR(game->pPercent(), 200.0 / 3, 1e-9);
  ASSERT_TRUE(reach("Result"));
  d.advance(1000);
  // The board's frame is the number of stars plus one: none at frame 1, two at frame 3.
  EXPECT_EQ(frame("mcGame/mcScoreboard"), 3) << "two stars' frame";
  EXPECT_EQ(running()->pResult()->vStars, 2);
  EXPECT_EQ(running()->pResult()->vHasScore, 1);
  EXPECT_EQ(frame("mcMessages"), 7) << "at Result_2";
}

TEST_F(Basketball, RepeatStartsAgainAtTheFirstQuestionWithAFreshScore) {
  start();
  ASSERT_TRUE(reach("PlayQuestion"));
  click("mcGame/mcOptions/rbOption_" + answer());
  ASSERT_TRUE(reach("Idle"));
  click("cbMenu");
  click("pbRepeat");
  ASSERT_TRUE(reach("StartGame"));
  ASSERT_TRUE(reach("PlayQuestion"));
  EXPECT_EQ(running()->pState(), "PlayQuestion");
  // The first round had one right answer, so a percentage of 0 shows that Repeat cleared the
  // score.
  EXPECT_EQ(dynamic_cast<cHintFind_Basketball*>(running())->pPercent(), 0);
  d.advance(30500);
  EXPECT_EQ(count("Repeat_Question"), 1) << "an unanswered question is heard again";
}

// ---- cHintFind_Golf ----

class Golf : public Quiz {
 protected:
  Golf() {
    module["class"] = "cHintFind_Golf";
    childOf("Main", "mcMessages")["symbol"] = "BallMessages";
    // Both holes use the same symbol, so answer() and miss() hold for either one and only the
    // path's first part changes.
    addChild("Main", R"({"name":"mcLevel_0","symbol":"BallGame"})");
    addChild("Main", R"({"name":"mcLevel_1","symbol":"BallGame"})");
  }
  cHintFind_Golf* golf() { return dynamic_cast<cHintFind_Golf*>(running()); }
  // Follows the hole being played, so it may name the next one as soon as time has passed.
  std::string hole() { return "mcLevel_" + std::to_string(golf()->pLevelN()); }
  std::string answer() { return std::string(1, "aba"[std::stoul(q())]); }
  std::string miss() { return answer() == "a" ? "b" : "a"; }
};

TEST_F(Golf, TwoTriesAQuestionEachHoleWithItsMessageAndTheMeanOfTheHolesStars) {
  start();
  ASSERT_NE(golf(), nullptr);
  ASSERT_TRUE(reach("StartLevel"));
  d.advance(1);
  EXPECT_TRUE(shown("mcMessages"));
  EXPECT_EQ(frame("mcMessages"), 3) << "at Level_0";
  ASSERT_TRUE(reach("PlayQuestion"));
  EXPECT_TRUE(shown("mcLevel_0"));
  EXPECT_FALSE(shown("mcLevel_1"));
  // Hole 0: the first question missed twice, the others right: 2 of 3.
  std::string x = miss();
  click("mcLevel_0/mcOptions/rbOption_" + x);
  EXPECT_EQ(running()->pState(), "TryAgain");
  EXPECT_TRUE(shown("mcLevel_0/mcTryAgain_" + x));
  ASSERT_TRUE(reach("PlayQuestion"));
  EXPECT_FALSE(shown("mcLevel_0/mcTryAgain_" + x));
  EXPECT_TRUE(shown("mcLevel_0/mcQuestions"));
  click("mcLevel_0/mcOptions/rbOption_" + x);
  EXPECT_EQ(running()->pState(), "Wrong");
  EXPECT_TRUE(shown("mcLevel_0/mcWrong_" + x));
  ASSERT_TRUE(reach("ShowAnswer"));
  EXPECT_TRUE(shown("mcLevel_0/mcOptions/mcAnswer"));
  for (int n = 0; n < 2; ++n) {
    ASSERT_TRUE(reach("PlayQuestion"));
    click("mcLevel_0/mcOptions/rbOption_" + answer());
    EXPECT_EQ(running()->pState(), "Correct");
  }
  // Hole 1: every question missed twice.
  ASSERT_TRUE(reach("StartLevel"));
  d.advance(1);
  EXPECT_EQ(frame("mcMessages"), 9) << "at Level_1";
  // The first hole's score is already settled when the second hole's message opens; its stars are
  // checked only at the end.
  EXPECT_NEAR(golf()->pLevelList()[0].vScore, 200.0 / 3, 1e-9);
  for (int n = 0; n < 3; ++n) {
    ASSERT_TRUE(reach("PlayQuestion"));
    EXPECT_EQ(hole(), "mcLevel_1");
    // The inner reach() passes at once for the first try and waits out TryAgain for the second.
    // miss() is worked out again at each click because the outer loop moves from question to
    // question.
    for (int t = 0; t < 2; ++t) {
      ASSERT_TRUE(reach("PlayQuestion"));
      click("mcLevel_1/mcOptions/rbOption_" + miss());
    }
    EXPECT_EQ(running()->pState(), "Wrong");
  }
  ASSERT_TRUE(reach("Summary"));
  ASSERT_TRUE(reach("Result"));
  EXPECT_EQ(golf()->pLevelList()[0].vStars, 2);
  EXPECT_EQ(golf()->pLevelList()[1].vStars, 0);
  EXPECT_EQ(running()->pResult()->vStars, 1) << "the whole-number part of (2 + 0) / 2";
}

TEST_F(Golf, AHolesStarsArriveAfterTheNextHoleHasStartedAndStayWithTheirHole) {
  // Without a message of its own the next hole starts before the last bar of the first is full.
  dropLabel("BallMessages", "Level_0");
  dropLabel("BallMessages", "Level_1");
  start();
  for (int n = 0; n < 3; ++n) {
    ASSERT_TRUE(reach("PlayQuestion"));
    click("mcLevel_0/mcOptions/rbOption_" + answer());
  }
  // Steps of one millisecond stop the clock right at the change of hole. A coarser step could run
  // past the moment when the first hole's bar is full, and the check for 0 stars would fail.
  int waited = 0;
  while (golf()->pLevelN() == 0 && waited < 1000) d.advance(1), ++waited;
  ASSERT_LT(waited, 1000) << "the next hole starts within the bar's second";
  EXPECT_EQ(golf()->pLevelList()[0].vStars, 0) << "the bar is still filling";
  // One more second covers whatever was left of the bar. The stars must then go to hole 0, though
  // hole 1 is the current one by now.
  d.advance(1000);
  EXPECT_EQ(golf()->pLevelList()[0].vStars, 3);
  EXPECT_EQ(frame("mcLevel_0/mcScoreboard"), 4);
  EXPECT_EQ(golf()->pLevelList()[1].vStars, 0);
  EXPECT_EQ(frame("mcLevel_1/mcScoreboard"), 1) << "the new hole's board is left alone";
}

TEST_F(Golf, RepeatStartsAgainAtTheFirstHoleWithFreshScores) {
  start();
  ASSERT_TRUE(reach("PlayQuestion"));
  click("mcLevel_0/mcOptions/rbOption_" + answer());
  ASSERT_TRUE(reach("Idle"));
  click("cbMenu");
  click("pbRepeat");
  ASSERT_TRUE(reach("StartLevel"));
  EXPECT_EQ(golf()->pLevelN(), 0);
  EXPECT_EQ(golf()->pLevelList()[0].vScore, 0);
  // Two seconds is longer than a bar takes to fill, so a fill left over from the first round would
  // have ended and shown itself here.
  d.advance(2000);
  EXPECT_EQ(golf()->pLevelList()[0].vStars, 0) << "a fill of the earlier round sets nothing";
}

// ---- cHintInput ----

class Input : public Quiz {
 protected:
  Input() { module["class"] = "cHintInput"; }
  // Each entry is the name of a key after "pbInput_", so it may be a character, several
  // characters, or "Clear" and "Enter".
  void type(const std::string& vPart, const std::vector<std::string>& vKeys) {
    for (const auto& k : vKeys) click(vPart + "/pbInput_" + k);
  }
};

TEST_F(Input, TheTypedTextMustEqualTheKeyAndEachQuestionHasTwoTries) {
  part("Check", "PartInput");
  noMessageIntro();
  start();
  const std::string p = "mcPart_0_Check";
  ASSERT_TRUE(reach("PlayQuestion"));
  EXPECT_TRUE(shown(p + "/mcQuestion_" + q()));
  // The keypad answers while the prompt plays; five keys keep four, Clear empties, an empty
  // Enter does nothing.
  type(p, {"1", "2", "7", "0", "1"});
  EXPECT_EQ(text(p + "/tfInput"), "1270");
  type(p, {"Clear"});
  EXPECT_EQ(text(p + "/tfInput"), "");
  type(p, {"Enter"});
  EXPECT_EQ(running()->pState(), "PlayQuestion");

  int asked = 0;
  // The order of the questions is read from q() and not assumed. The limit of three ends the loop
  // if Result doesn't come, and the reach() below it then fails the test.
  while (running()->pState() != "Result" && asked < 3) {
    ASSERT_TRUE(reach("Idle"));
    // The question's name is also the text expected for it, so it serves both to choose the keys
    // and to name the feedback clips.
    const std::string key = q();
    if (key == "7") {
      // 07 is not 7: texts are compared exactly.
      type(p, {"0", "7", "Enter"});
      EXPECT_EQ(running()->pState(), "TryAgain");
      EXPECT_EQ(sounds(), std::vector<std::string>{"FB_TryAgain.mp3"});
      ASSERT_TRUE(reach("PlayQuestion"));
      EXPECT_EQ(text(p + "/tfInput"), "") << "cleared for the next try";
      type(p, {"7", "7", "Enter"});
      EXPECT_EQ(running()->pState(), "Wrong");
      EXPECT_EQ(sounds(), std::vector<std::string>{"FB_Wrong.mp3"});
      EXPECT_FALSE(shown(p + "/mcWrong_7"));
      // The twenty milliseconds on top of the feedback sound's length carry the clock just past
      // its end, when the clip takes over.
      d.advance(FeedbackMs + 20);
      EXPECT_TRUE(shown(p + "/mcWrong_7")) << "the question's clip follows the sound";
      EXPECT_EQ(text(p + "/tfInput"), "77") << "the typed text stays during the feedback";
    } else {
      std::vector<std::string> keys;
      if (key == "cat")
        keys = {"c", "a", "t"};
      else
        keys = {"1", "2"};
      keys.push_back("Enter");
      type(p, keys);
      EXPECT_EQ(running()->pState(), "Correct");
      d.advance(FeedbackMs + 20);
      EXPECT_TRUE(shown(p + "/mcCorrect_" + key));
    }
    ++asked;
    // Either the next question or Result may follow, and reach() can wait for only one state, so
    // this loop stops at whichever comes first, within ten seconds.
    for (int t = 0;
         t < 10000 && running()->pState() != "Result" && running()->pState() != "PlayQuestion"; ++t)
      d.advance(1);
  }
  ASSERT_TRUE(reach("Result"));
  // "7" was lost and the other two were right, so the score is 2 of 3.
  EXPECT_NEAR(*record().vScore, 200.0 / 3, 1e-9);
  EXPECT_EQ(running()->pResult()->vStars, 2);
}

TEST_F(Input, AKeyOfSeveralCharactersMayTakeTheTextPastFour) {
  part("Check", "PartInput");
  noMessageIntro();
  start();
  ASSERT_TRUE(reach("PlayQuestion"));
  // The limit looks at the text before a key is added. "127" has three characters, so "ab" still
  // goes in and makes five; the second "ab" finds the text already past four and is dropped.
  type("mcPart_0_Check", {"1", "2", "7", "ab", "ab"});
  EXPECT_EQ(text("mcPart_0_Check/tfInput"), "127ab");
}

TEST_F(Input, TheKeypadOfALearnPageAnswersNothingAndItsOptionsPlayTheirAnimations) {
  part("Learn", "PartInputLearn");
  part("Check", "PartInput");
  noMessageIntro();
  start();
  const std::string p = "mcPart_0_Learn";
  ASSERT_TRUE(reach("Idle"));
  EXPECT_FALSE(shown(p + "/mcAnimations"));
  // These clicks would enter and hand in an answer on a Check page; here the state must not move.
  click(p + "/pbInput_1");
  click(p + "/pbInput_Enter");
  EXPECT_EQ(running()->pState(), "Idle") << "no question to judge on a learning page";
  click(p + "/rbOption_b");
  EXPECT_EQ(running()->pState(), "PlayAnimation");
  d.advance(100);
  EXPECT_EQ(frame(p + "/mcAnimations"), 2) << "at Option_b";
  EXPECT_TRUE(shown(p + "/mcAnimations/mcAnimation"));
  ASSERT_TRUE(reach("Idle"));
  EXPECT_FALSE(shown(p + "/mcAnimations"));
}

TEST_F(Input, AQuestionWithoutItsWrongClipIsAnArtworkErrorNamingIt) {
  std::erase_if(module["symbols"]["PartInput"]["children"].array(),
                [](const Json& c) { return c["name"].asString() == "mcWrong_cat"; });
  part("Check", "PartInput");
  noMessageIntro();
  // No key is pressed, so the missing clip has to be reported by the time the question plays, not
  // when a wrong answer first needs it.
  const std::string error = errorOf([&] {
    start();
    reach("PlayQuestion");
  });
  EXPECT_NE(error.find("mcWrong_cat"), std::string::npos) << error;
}

}  // namespace
