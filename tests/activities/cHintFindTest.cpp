// The find game played through its module on the virtual clock: introductions, the question
// cycle of each type, feedback, markers, the question repeat, the score bar and stars, and the
// result with and without the menu.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <set>

#include "Error.h"
#include "FindScene.h"

namespace {

using Find = FindScene;
// Part clips are named mcPart_, the part's number, then its type, so this path holds only where
// the Check part is the first one added.
const std::string P0 = "mcPart_0_Check";

// The Check part's options other than vRight.
std::vector<std::string> wrongOptions(const std::string& vRight) {
  std::vector<std::string> out;
  // The order cat, dog, sun is kept, so the indexes are predictable: for "cat" the result is dog,
  // sun, and for "dog" it is cat, sun. With one of these three as vRight there are exactly two
  // wrong options.
  for (std::string o : {"cat", "dog", "sun"})
    if (o != vRight) out.push_back(o);
  return out;
}

bool contains(const std::vector<std::string>& vList, const std::string& vItem) {
  return std::find(vList.begin(), vList.end(), vItem) != vList.end();
}

// ---- introductions ----

struct IntroCase {
  const char* symbol;
  const char* type;
  // When false, the test calls noMessageIntro() before the start, so an introduction can only come
  // from the part itself.
  bool messageIntro;
  const char* introPath;  // the clip that plays as the introduction; empty for none
};

class Intro : public FindScene, public ::testing::WithParamInterface<IntroCase> {};

// Runs one part through its start: introduction if it has one, then the first question. The module
// has to be set up fully before start(), since the state is checked straight after it.
TEST_P(Intro, PlaysWithInputOffThenAsksTheFirstQuestion) {
  const IntroCase& c = GetParam();
  part(c.type, c.symbol);
  if (!c.messageIntro) noMessageIntro();
  const std::string partPath = std::string("mcPart_0_") + c.type;
  start();
  // An empty path has the terminator as its first character, so a part without an introduction
  // skips this block and only has to reach its first question.
  if (*c.introPath) {
    EXPECT_EQ(activity()->pState(), "StartPart");
    EXPECT_TRUE(shown(c.introPath));
    EXPECT_EQ(shown("mcMessages"), c.messageIntro);
    EXPECT_FALSE(activity()->pEnabled());
    // An option clicked during the introduction is not taken.
    click(partPath + "/rbOption_" + (c.type == std::string("Check") ? "cat" : "a"));
    EXPECT_EQ(activity()->pState(), "StartPart");
    d.advance(100);
    EXPECT_EQ(activity()->pState(), "StartPart") << "the introduction plays to its end";
  }
  ASSERT_TRUE(reach("PlayQuestion", 1000));
  EXPECT_TRUE(activity()->pEnabled());
  EXPECT_FALSE(shown("mcMessages"));
  // Only an introduction inside the part is checked here; the message kind has been covered by the
  // check that mcMessages is hidden.
  if (!c.messageIntro && *c.introPath) {
    EXPECT_FALSE(shown(c.introPath));
  }
  EXPECT_NE(question(partPath), "");
}

// The cases cover a message before the part, an introduction clip inside the part, and no
// introduction.
INSTANTIATE_TEST_SUITE_P(
    Parts, Intro,
    ::testing::Values(IntroCase{"PartCheck", "Check", true, "mcMessages/mcMessage"},
                      IntroCase{"PartCheck2", "Check2", false, "mcPart_0_Check2/mcStart"},
                      IntroCase{"PartCheck3", "Check3", false, ""}));

// ---- the question cycle ----

TEST_F(Find, TwoTriesAQuestionThenTheNextUntilTheResult) {
  part("Check", "PartCheck");
  noMessageIntro();
  start();
  ASSERT_EQ(activity()->pState(), "PlayQuestion");
  std::set<std::string> asked;

  // First question: wrong twice, which loses it; the Wrong feedback is keyed by the question.
  std::string q = question(P0);
  // The set collects each question as it comes; its size of 3 at the end shows that no question
  // came twice, whatever the random order.
  asked.insert(q);
  click(P0 + "/rbOption_" + wrongOptions(q)[0]);
  EXPECT_EQ(activity()->pState(), "TryAgain");
  ASSERT_TRUE(reach("PlayQuestion"));
  EXPECT_EQ(question(P0), q) << "the same question is asked again";
  click(P0 + "/rbOption_" + wrongOptions(q)[1]);
  EXPECT_EQ(activity()->pState(), "Wrong");
  // Questions come in random order, so which branch runs varies. Here cat has a clip for its Wrong
  // feedback, while the other two questions are heard as a sound named after part type, part
  // number and question.
  if (q == "cat") {
    EXPECT_TRUE(shown(P0 + "/mcWrong_cat"));
    EXPECT_FALSE(shown(P0 + "/mcCorrect_cat"));
    EXPECT_FALSE(selected(P0 + "/rbOption_" + wrongOptions(q)[1]));
  } else {
    EXPECT_EQ(sounds(), std::vector<std::string>{"Check_0_Wrong_" + q + ".mp3"});
  }
  // The score is the percentage of the part's questions answered right, so a question lost after
  // two tries leaves it at 0.
  EXPECT_EQ(*activity()->pPartList()[0].vScore, 0);
  ASSERT_TRUE(reach("PlayQuestion"));

  // Second: wrong (an option still shown), then right.
  q = question(P0);
  asked.insert(q);
  std::string wrong = wrongOptions(q)[0];
  // The question already done may have left a marker that keeps its option hidden. One question is
  // done at this point, so at most one option is missing and the other wrong one can be clicked.
  if (!shown(P0 + "/rbOption_" + wrong)) wrong = wrongOptions(q)[1];
  click(P0 + "/rbOption_" + wrong);
  EXPECT_EQ(activity()->pState(), "TryAgain");
  ASSERT_TRUE(reach("PlayQuestion"));
  click(P0 + "/rbOption_" + q);
  EXPECT_EQ(activity()->pState(), "Correct");
  EXPECT_TRUE(shown(P0 + "/mcCorrect_" + q));
  EXPECT_FALSE(shown(P0 + "/rbOption_" + q));
  EXPECT_TRUE(selected(P0 + "/rbOption_" + q));
  // One of three questions is right, 33.33. The wrong first try costs nothing: a right second try
  // counts in full.
  EXPECT_NEAR(*activity()->pPartList()[0].vScore, 100.0 / 3, 1e-9);
  ASSERT_TRUE(reach("PlayQuestion"));

  // Third: right at the first try.
  q = question(P0);
  asked.insert(q);
  click(P0 + "/rbOption_" + q);
  EXPECT_EQ(activity()->pState(), "Correct");
  EXPECT_EQ(asked.size(), 3u);

  ASSERT_TRUE(reach("Result"));
  // The lost question still counts in the divisor: two right of three give 66.67, which earns two
  // stars.
  EXPECT_NEAR(*activity()->pPartList()[0].vScore, 200.0 / 3, 1e-9);
  ASSERT_TRUE(activity()->pResult());
  EXPECT_EQ(activity()->pResult()->vStars, 2);
  EXPECT_EQ(frame("mcMessages"), 5) << "at Result_2";
}

// The try-again feedback is keyed by the option chosen: its clip, its own sound, or the common
// sound.
struct TryAgainCase {
  const char* wrong;
  const char* clip;   // shown while it plays, or empty
  const char* sound;  // playing, or empty
};

class TryAgain : public FindScene, public ::testing::WithParamInterface<TryAgainCase> {};

TEST_P(TryAgain, FeedbackIsKeyedByTheChosenOption) {
  const TryAgainCase& c = GetParam();
  part("Check", "PartCheck");
  noMessageIntro();
  start();
  // Answer right until a question comes that the wrong option does not answer.
  while (question(P0) == c.wrong) {
    // A right answer leads to a question not yet asked, so the loop body runs at most once before
    // the wrong option really is wrong.
    click(P0 + "/rbOption_" + question(P0));
    ASSERT_TRUE(reach("PlayQuestion"));
  }
  click(P0 + "/rbOption_" + c.wrong);
  ASSERT_EQ(activity()->pState(), "TryAgain");
  // Where a clip exists for the chosen option, it takes the option's place while it plays.
  if (*c.clip) {
    EXPECT_TRUE(shown(P0 + "/" + c.clip));
    EXPECT_FALSE(shown(P0 + "/rbOption_" + c.wrong));
  }
  if (*c.sound) {
    // The whole list is compared, so a second sound playing beside the expected one would fail
    // too.
    EXPECT_EQ(sounds(), std::vector<std::string>{c.sound});
  }
  ASSERT_TRUE(reach("PlayQuestion"));
  EXPECT_TRUE(shown(P0 + "/rbOption_" + c.wrong)) << "the option comes back after the feedback";
  EXPECT_FALSE(selected(P0 + "/rbOption_" + c.wrong));
}

// One case for each step of the choice: dog has a clip, cat has a sound of its own, and sun has
// neither and falls back to the common sound.
INSTANTIATE_TEST_SUITE_P(Options, TryAgain,
                         ::testing::Values(TryAgainCase{"dog", "mcTryAgain_dog", ""},
                                           TryAgainCase{"cat", "", "Check_0_TryAgain_cat.mp3"},
                                           TryAgainCase{"sun", "", "FB_TryAgain.mp3"}));

// Answers two questions and, after each, checks again every question answered so far, so a marker
// that vanished one question later would be noticed.
TEST_F(Find, AnsweredQuestionsKeepTheirMarkerAndTheirOptionHidden) {
  part("Check", "PartCheck");
  noMessageIntro();
  start();
  std::vector<std::string> answered;
  for (int i = 0; i < 2; ++i) {
    std::string q = question(P0);
    click(P0 + "/rbOption_" + q);
    ASSERT_TRUE(reach("PlayQuestion"));
    answered.push_back(q);
    for (const auto& a : answered) {
      SCOPED_TRACE(a);
      // The part has no mcAnswer clip for sun, so nothing stands in for that option and it has to
      // be shown again.
      bool marked = a != "sun";
      if (marked) {
        EXPECT_TRUE(shown(P0 + "/mcAnswer_" + a));
      }
      EXPECT_EQ(shown(P0 + "/rbOption_" + a), !marked) << "without a marker the option returns";
      EXPECT_FALSE(selected(P0 + "/rbOption_" + a));
    }
    // The push button for cat follows the question cat, not the click: it stays until cat has been
    // answered.
    EXPECT_EQ(shown(P0 + "/pbOption_cat"), !contains(answered, "cat"));
    for (const char* clip : {"mcCorrect_cat", "mcCorrect_dog", "mcCorrect_sun", "mcWrong_cat"})
      EXPECT_FALSE(shown(P0 + "/" + clip));
  }
}

TEST_F(Find, QuestionCountKeepsThatManyQuestionsInRandomOrder) {
  // The text field in the artwork limits the part to 2 of its 3 questions.
  addChild("PartCheck",
           R"({"name":"tfQuestionCount","type":"text","text":"2","width":40,"height":20})");
  part("Check", "PartCheck");
  noMessageIntro();
  start();
  // Two of three questions in order give 6 possible sequences. If they are equally likely, six
  // runs all alike have a chance of 1 in 7776, so more than one distinct sequence is expected.
  std::set<std::vector<std::string>> orders;
  for (int run = 0; run < 6; ++run) {
    std::vector<std::string> asked;
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(reach("PlayQuestion"));
      asked.push_back(question(P0));
      click(P0 + "/rbOption_" + asked.back());
    }
    ASSERT_TRUE(reach("Result"));
    EXPECT_NE(asked[0], asked[1]);
    // The divisor is the number of questions kept: 2 of 2 is 100, where dividing by all three
    // would give 66.67.
    EXPECT_EQ(*activity()->pPartList()[0].vScore, 100) << "two of two";
    orders.insert(asked);
    // Start again through the in-activity menu once the message has played.
    d.advance(1000);
    click("cbMenu");
    EXPECT_TRUE(shown("pbRepeat"));
    click("pbRepeat");
    ASSERT_TRUE(reach("PlayQuestion"));
    EXPECT_EQ(*activity()->pPartList()[0].vScore, 0) << "fresh part records";
    EXPECT_FALSE(shown("pbRepeat"));
  }
  EXPECT_GT(orders.size(), 1u);
}

TEST_F(Find, Check2ReadsTheAnswerKeyAndLeavesTheOptionsShown) {
  part("Check2", "PartCheck2");
  noMessageIntro();
  start();
  const std::string p = "mcPart_0_Check2";
  // The question's number is the index into the key: question "0" wants b, "1" wants a and "2"
  // wants b.
  const std::string key = "bab";
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(reach("PlayQuestion"));
    const std::string q = question(p);
    const std::string right(1, key[static_cast<std::size_t>(std::stoi(q))]);
    const std::string wrong = right == "a" ? "b" : "a";
    click(p + "/rbOption_" + wrong);
    ASSERT_EQ(activity()->pState(), "TryAgain") << "question " << q;
    EXPECT_TRUE(shown(p + "/mcTryAgain_" + wrong));
    // Unlike in a Check part, the chosen option stays visible beside its feedback clip.
    EXPECT_TRUE(shown(p + "/rbOption_" + wrong));
    ASSERT_TRUE(reach("PlayQuestion"));
    click(p + "/rbOption_" + right);
    ASSERT_EQ(activity()->pState(), "Correct") << "question " << q;
    EXPECT_TRUE(shown(p + "/rbOption_" + right));
    EXPECT_TRUE(selected(p + "/rbOption_" + right));
  }
  ASSERT_TRUE(reach("Result"));
  // Every question was missed once and then answered, so a full score shows again that the first
  // wrong try costs nothing.
  EXPECT_EQ(*activity()->pPartList()[0].vScore, 100);
}

TEST_F(Find, Check3HasOneTry) {
  part("Check3", "PartCheck3");
  noMessageIntro();
  start();
  const std::string p = "mcPart_0_Check3";
  const std::string q = question(p);
  // Question "0" wants a, so b is wrong; question "1" wants b, so a is wrong.
  const std::string wrong = q == "0" ? "b" : "a";  // the key is "ab"
  click(p + "/rbOption_" + wrong);
  EXPECT_EQ(activity()->pState(), "Wrong");
  EXPECT_TRUE(shown(p + "/mcWrong_" + q));
  EXPECT_TRUE(shown(p + "/rbOption_" + wrong));
  ASSERT_TRUE(reach("PlayQuestion"));
  EXPECT_NE(question(p), q);
}

// A pair question takes two boxes in either order; a box outside the pair is a wrong try at once.
struct ComboCase {
  // The boxes in the order they are clicked; state is what the engine must be in after the last of
  // them.
  std::vector<std::string> clicks;
  const char* state;
};

class Combo : public FindScene, public ::testing::WithParamInterface<ComboCase> {};

TEST_P(Combo, JudgesThePairOnceBothBoxesAreChosen) {
  part("CheckWithCombo", "PartCombo");
  noMessageIntro();
  start();
  const std::string p = "mcPart_0_CheckWithCombo";
  ASSERT_EQ(question(p), "sun_hat");
  const auto& clicks = GetParam().clicks;
  for (std::size_t i = 0; i < clicks.size(); ++i) {
    click(p + "/cbOption_" + clicks[i]);
    // Before the last click the pair is incomplete, so the engine must still be waiting. A case
    // with a single click, cup, skips this and is judged at once.
    if (i + 1 < clicks.size()) {
      ASSERT_EQ(activity()->pState(), "Idle") << "waits for the second box";
      EXPECT_TRUE(selected(p + "/cbOption_" + clicks[i]));
      // The same box again must neither clear the choice nor count as the second half of the pair.
      click(p + "/cbOption_" + clicks[i]);
      EXPECT_EQ(activity()->pState(), "Idle") << "a chosen box takes no second click";
    }
  }
  EXPECT_EQ(activity()->pState(), GetParam().state);
  // Converting to std::string compares the text; comparing the two char pointers would compare
  // addresses.
  if (GetParam().state == std::string("TryAgain")) {
    // The feedback belongs to the box that made the try wrong. For hat then cup that is
    // mcTryAgain_cup, and cup is the box hidden meanwhile.
    EXPECT_TRUE(shown(p + "/mcTryAgain_" + clicks.back()));
    EXPECT_FALSE(shown(p + "/cbOption_" + clicks.back()));
    ASSERT_TRUE(reach("PlayQuestion"));
    for (const char* o : {"sun", "hat", "cup"}) {
      EXPECT_TRUE(shown(p + "/cbOption_" + std::string(o)));
      // The new try starts from nothing: after hat then cup, the hat that was right is cleared as
      // well.
      EXPECT_FALSE(selected(p + "/cbOption_" + std::string(o)));
    }
    click(p + "/cbOption_cup");
    EXPECT_EQ(activity()->pState(), "Wrong") << "the second wrong try";
    EXPECT_TRUE(shown(p + "/mcWrong_sun_hat"));
  } else {
    // The clip is named after the question, so it is mcCorrect_sun_hat even when hat was clicked
    // first.
    EXPECT_TRUE(shown(p + "/mcCorrect_sun_hat"));
    EXPECT_FALSE(shown(p + "/cbOption_sun"));
    EXPECT_FALSE(shown(p + "/cbOption_hat"));
    EXPECT_TRUE(shown(p + "/cbOption_cup"));
  }
}

INSTANTIATE_TEST_SUITE_P(Choices, Combo,
                         ::testing::Values(ComboCase{{"sun", "hat"}, "Correct"},
                                           ComboCase{{"hat", "sun"}, "Correct"},
                                           ComboCase{{"cup"}, "TryAgain"},
                                           ComboCase{{"hat", "cup"}, "TryAgain"}));

// ---- the question repeat ----

TEST_F(Find, AnUnansweredQuestionRepeatsEvery30SecondsAfterItEnds) {
  part("Check", "PartCheck");
  noMessageIntro();
  start();
  const std::string q = question(P0);
  ASSERT_TRUE(reach("Idle"));
  // Idle marks the end of the first asking, where the wait begins. These 29999 ms stop just short
  // of 30 s and the next 2 ms pass it.
  d.advance(29999);
  EXPECT_EQ(count("Repeat_Question"), 0);
  d.advance(2);
  EXPECT_EQ(count("Repeat_Question"), 1);
  EXPECT_EQ(activity()->pState(), "Idle");
  EXPECT_EQ(question(P0), q) << "the same question plays again";
  d.advance(QuestionMs + 10);
  // Repeat_Timer is counted when a repeated question has ended and the next wait starts. The end
  // of the first asking does not raise it, so the count is 1 here and not 2.
  EXPECT_EQ(count("Repeat_Timer"), 1);
  d.advance(30000);
  EXPECT_EQ(count("Repeat_Question"), 2);
  d.advance(QuestionMs + 10);
  ASSERT_EQ(count("Repeat_Timer"), 2);

  // An answer 10 s later cancels the pending repeat; the next question waits its own 30 s.
  d.advance(10000);
  click(P0 + "/rbOption_" + q);
  ASSERT_TRUE(reach("Idle"));
  // The cancelled wait had 20 s left when the answer came, so it would have fired within these 25
  // s. The next question's own wait of 30 s cannot have run out yet, so the count must stay at 2.
  d.advance(25000);
  EXPECT_EQ(count("Repeat_Question"), 2);
}

// A Check part whose every question has both a clip that shows its words and a spoken question
// of SpokenMs, longer than the clip; "pbQuestion" asks again.
class SpokenQuestion : public FindScene {
 protected:
  static constexpr int SpokenMs = 1000;
  // Only prepares the module. Each test calls start() itself, because the children and sounds have
  // to be in place before the activity is loaded.
  void SetUp() override {
    part("Check", "PartCheck");
    noMessageIntro();
    for (std::string q : {"dog", "sun"})
      addChild("PartCheck",
               R"({"name":"mcQuestion_)" + q + R"(","symbol":"Anim6","x":300,"y":200})");
    // The sound is found by its name alone: part type, part number, kind and question. All three
    // names share one file, so every question lasts SpokenMs.
    for (std::string q : {"cat", "dog", "sun"})
      module["symbols"]["Check_0_Question_" + q + ".mp3"] =
          Json::parse(R"({"type":"sound","file":"spoken.wav"})");
    addChild("PartCheck", R"({"name":"pbQuestion","symbol":"Btn","x":700,"y":100})");
    TestDriver::writeWav(d.courseFolder() + "/U01A01/spoken.wav", SpokenMs);
  }
};

TEST_F(SpokenQuestion, AQuestionWithClipAndSoundEndsWhenItsWordsHaveBeenSaid) {
  start();
  ASSERT_TRUE(reach("PlayQuestion"));
  const std::string q = question(P0);
  ASSERT_FALSE(q.empty());
  EXPECT_EQ(sounds(), std::vector<std::string>{"Check_0_Question_" + q + ".mp3"});
  // Half of the 1000 ms of speech has passed. The short clip has stopped on its last frame, but
  // the question has not ended, because it ends with the later of the two.
  d.advance(500);
  EXPECT_EQ(frame(P0 + "/mcQuestion_" + q), 6) << "the clip has played to its end";
  EXPECT_TRUE(shown(P0 + "/mcQuestion_" + q));
  EXPECT_EQ(activity()->pState(), "PlayQuestion") << "the words are still being said";
  ASSERT_TRUE(reach("Idle", SpokenMs));
  EXPECT_TRUE(sounds().empty());
  // The wait has to count from the end of the words. Had it begun when the clip ended, within the
  // first 500 ms, the repeat would have come by 30500 ms, before the 30990 ms reached here.
  d.advance(29990);
  EXPECT_EQ(count("Repeat_Question"), 0);
  d.advance(20);
  EXPECT_EQ(count("Repeat_Question"), 1);
  EXPECT_EQ(sounds(), std::vector<std::string>{"Check_0_Question_" + q + ".mp3"});
}

// Asks again 10 s into the first wait and checks that this replaces that wait instead of adding a
// second one.
TEST_F(SpokenQuestion, TheSpeakerButtonAsksAgainAndTheRepeatWaitsFromItsEnd) {
  start();
  ASSERT_TRUE(reach("Idle"));
  const std::string q = question(P0);
  d.advance(10000);
  click(P0 + "/pbQuestion");
  EXPECT_EQ(activity()->pState(), "Idle");
  EXPECT_EQ(sounds(), std::vector<std::string>{"Check_0_Question_" + q + ".mp3"});
  EXPECT_EQ(frame(P0 + "/mcQuestion_" + q), 1) << "the clip plays again from its start";
  d.advance(SpokenMs + 10);
  ASSERT_EQ(count("Repeat_Timer"), 1);
  // The wait begun by the first asking is gone: only the new one, from the button's question.
  d.advance(29980);
  EXPECT_EQ(count("Repeat_Question"), 0);
  d.advance(20);
  EXPECT_EQ(count("Repeat_Question"), 1);
}

TEST_F(SpokenQuestion, TheSpeakerButtonWhileTheQuestionIsAskedStartsItAgain) {
  start();
  ASSERT_TRUE(reach("PlayQuestion"));
  const std::string q = question(P0);
  d.advance(400);
  click(P0 + "/pbQuestion");
  // The button moves the state to Idle at once, although the question is being heard again, so
  // Idle alone does not mean silence.
  EXPECT_EQ(activity()->pState(), "Idle");
  EXPECT_EQ(sounds(), std::vector<std::string>{"Check_0_Question_" + q + ".mp3"});
  // The first asking would have ended 600 ms after the click. No signal after 980 ms shows that
  // its end no longer counts; the restarted question ends at 1000 ms.
  d.advance(SpokenMs - 20);
  EXPECT_EQ(count("Repeat_Timer"), 0) << "the question is heard to its end once more";
  d.advance(30);
  EXPECT_EQ(count("Repeat_Timer"), 1);
  d.advance(30000);
  EXPECT_EQ(count("Repeat_Question"), 1);
}

TEST_F(SpokenQuestion, TheSpeakerButtonDoesNothingDuringFeedback) {
  start();
  ASSERT_TRUE(reach("Idle"));
  const std::string q = question(P0);
  click(P0 + "/rbOption_" + q);
  ASSERT_TRUE(reach("Correct"));
  // The feedback may have a sound of its own, so the list before the click is the measure, not an
  // empty list.
  const auto before = sounds();
  click(P0 + "/pbQuestion");
  EXPECT_EQ(activity()->pState(), "Correct");
  EXPECT_EQ(sounds(), before);
}

// ---- score bar, stars and result ----

TEST_F(Find, AFeedbackShorterThanTheBarStillGivesThePartItsStars) {
  part("Check3", "PartCheck3");
  noMessageIntro();
  start();
  const std::string p = "mcPart_0_Check3";
  // Looks the clip up anew on each call and reads its horizontal scale, which runs from 0 for
  // empty to 1 for full.
  auto bar = [&] { return d.find(p + "/mcScoreboard/mcScorebar")->scaleX(); };
  EXPECT_EQ(bar(), 0);
  const std::string key = "ab";
  // The question's number indexes the key, so "0" clicks a and "1" clicks b. std::stoul throws on
  // empty text, so a question must have been asked by now.
  click(p + "/rbOption_" + std::string(1, key[std::stoul(question(p))]));
  d.advance(500);
  // One of two right sends the bar to 0.5. Reaching 0.25 after 500 ms means the movement takes
  // about a second.
  EXPECT_NEAR(bar(), 0.25, 0.05) << "half way to one of two";
  ASSERT_EQ(activity()->pState(), "Idle") << "the second question has been asked";
  click(p + "/rbOption_" + std::string(1, key[std::stoul(question(p))]));
  // The right answer's feedback lasts 125 ms; the result comes before the bar is full.
  ASSERT_TRUE(reach("Result", 400));
  EXPECT_EQ(activity()->pResult()->vStars, 3);
  // The result's stars are there at once, whereas the part's own stars are set when its bar has
  // finished moving. The two differ until then.
  EXPECT_EQ(activity()->pPartList()[0].vStars, 0);
  EXPECT_EQ(frame(p + "/mcScoreboard"), 1);
  d.advance(1000);
  EXPECT_EQ(activity()->pPartList()[0].vStars, 3);
  // The scoreboard stands on frame 1 without stars and one frame further for each star, so three
  // stars are frame 4.
  EXPECT_EQ(frame(p + "/mcScoreboard"), 4);
  EXPECT_DOUBLE_EQ(bar(), 1);
}

TEST_F(Find, WithoutAMenuTheResultMessagePlaysAtOnce) {
  part("Check3", "PartCheck3");
  noMessageIntro();
  start();
  const std::string p = "mcPart_0_Check3";
  click(p + "/rbOption_" + std::string(question(p) == "0" ? "b" : "a"));  // wrong
  ASSERT_TRUE(reach("PlayQuestion"));
  click(p + "/rbOption_" + std::string(question(p) == "0" ? "a" : "b"));  // right
  ASSERT_TRUE(reach("Result"));
  // One of two right: 50, one star.
  EXPECT_EQ(activity()->pResult()->vStars, 1);
  EXPECT_EQ(frame("mcMessages"), 4) << "at Result_1";
  EXPECT_TRUE(shown("mcMessages/mcMessage"));
  // Input is off while the result message plays and comes back when it has ended; the state stays
  // Result throughout.
  EXPECT_FALSE(activity()->pEnabled());
  EXPECT_EQ(count("Update_Result"), 0);
  d.advance(300);
  EXPECT_EQ(activity()->pState(), "Result");
  EXPECT_TRUE(activity()->pEnabled());
  EXPECT_EQ(activity()->pResult()->vID, "U01A01") << "the folder names the activity";
}

// With a menu, the result takes several steps: the record goes out as Update_Result, the message
// waits for Play_Result, and the record goes out again with End_Module when the child leaves.
TEST_F(Find, WithAMenuTheResultWaitsForPlayResultAndNextActivityLeaves) {
  part("Check3", "PartCheck3");
  noMessageIntro();
  cHintFind* act = startUnderMenu();
  ASSERT_TRUE(act);
  ASSERT_EQ(menu->signals(), std::vector<std::string>{"Module_Ready"});
  EXPECT_EQ(menu->received[0].data.asObject(), act);
  const std::string p = "mcPart_0_Check3";
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(reach("PlayQuestion"));
    click(p + "/rbOption_" + std::string(question(p) == "0" ? "a" : "b"));
  }
  ASSERT_TRUE(reach("Result"));
  ASSERT_EQ(menu->signals(), (std::vector<std::string>{"Module_Ready", "Update_Result"}));
  const Json& record = menu->last("Update_Result").asJson();
  EXPECT_EQ(record["vID"].asString(), "U01A01");
  EXPECT_EQ(record["vHasScore"].asNumber(), 1);
  // The percentage stays 0 although both questions were right; in this record the stars carry the
  // result.
  EXPECT_EQ(record["vPercent"].asNumber(), 0);
  EXPECT_EQ(record["vStars"].asNumber(), 3);
  EXPECT_FALSE(record["vNext"].asBool(true));
  // Only the form of the time stamp is checked, as its value depends on when the test runs.
  EXPECT_TRUE(std::regex_match(record["vTimeStamp"].asString(),
                               std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
  // The message waits for the menu.
  EXPECT_TRUE(shown("mcMessages"));
  EXPECT_FALSE(shown("mcMessages/mcMessage"));
  d.advance(5000);
  EXPECT_FALSE(shown("mcMessages/mcMessage"));
  // Input stays off until the message has played, so during this wait the child cannot leave or
  // answer.
  EXPECT_FALSE(act->pEnabled());

  cSys::fDispatch(act, "Play_Result");
  d.settle();
  EXPECT_TRUE(shown("mcMessages/mcMessage"));
  d.advance(300);
  EXPECT_TRUE(act->pEnabled());
  click("mcMessages/mcMessage/pbNextActivity");
  EXPECT_EQ(d.runtime().topModule(), menu) << "the activity has ended";
  const Json& handed = menu->last("End_Module").asJson();
  EXPECT_EQ(handed["vStars"].asNumber(), 3);
  // The record at the end is the earlier one with vNext turned from false to true, which tells the
  // menu that the child chose to go on.
  EXPECT_TRUE(handed["vNext"].asBool());
}

// ---- leaving, starting again, jumping ----

TEST_F(Find, QuitBeforeAnyResultHandsTheMenuNothing) {
  part("Check", "PartCheck");
  noMessageIntro();
  startUnderMenu();
  ASSERT_TRUE(reach("Idle"));
  // The buttons behind cbMenu start hidden, and each click on it shows or hides them in turn.
  EXPECT_FALSE(shown("pbQuit"));
  click("cbMenu");
  EXPECT_TRUE(shown("pbQuit"));
  EXPECT_TRUE(shown("pbRepeat"));
  click("cbMenu");
  EXPECT_FALSE(shown("pbQuit"));
  click("cbMenu");
  click("pbQuit");
  EXPECT_EQ(d.runtime().topModule(), menu);
  ASSERT_EQ(menu->signals(), (std::vector<std::string>{"Module_Ready", "End_Module"}));
  EXPECT_TRUE(menu->last("End_Module").isNull());
  // Twice the repeat's wait passes, so a timer that outlived the activity would show itself.
  d.advance(60000);
  EXPECT_EQ(count("Repeat_Question"), 0);
}

TEST_F(Find, QuitAfterARepeatHandsBackTheEarlierResult) {
  part("Check3", "PartCheck3");
  noMessageIntro();
  cHintFind* act = startUnderMenu();
  const std::string p = "mcPart_0_Check3";
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(reach("PlayQuestion"));
    click(p + "/rbOption_" + std::string(question(p) == "0" ? "a" : "b"));
  }
  ASSERT_TRUE(reach("Result"));
  cSys::fDispatch(act, "Play_Result");
  // The message has to play to its end first, because input is off until then and cbMenu would not
  // take the click.
  d.advance(300);
  click("cbMenu");
  click("pbRepeat");
  ASSERT_TRUE(reach("PlayQuestion"));
  // The second run has fresh part records, while the result of the first run is kept apart from
  // them and is what quitting hands over.
  EXPECT_EQ(*act->pPartList()[0].vScore, 0);
  click("cbMenu");
  click("pbQuit");
  ASSERT_EQ(d.runtime().topModule(), menu);
  EXPECT_EQ(menu->last("End_Module").asJson()["vStars"].asNumber(), 3);
}

TEST_F(Find, ErrorTerminateEndsTheActivityWithoutARecordAtAnyTime) {
  part("Check", "PartCheck");
  cHintFind* act = startUnderMenu();
  // The introduction is still playing with input off, so the signal must work where a click would
  // not.
  ASSERT_EQ(act->pState(), "StartPart");
  cSys::fDispatch(act, "Error_Terminate");
  d.settle();
  EXPECT_EQ(d.runtime().topModule(), menu);
  ASSERT_EQ(menu->signals(), (std::vector<std::string>{"Module_Ready", "End_Module"}));
  EXPECT_TRUE(menu->last("End_Module").isNull());
  d.advance(60000);
  EXPECT_EQ(d.runtime().topModule(), menu);
}

TEST_F(Find, LearnOptionsPlayTheirAnimationAndAPartButtonJumps) {
  part("Learn", "PartLearn");
  part("Check3", "PartCheck3");
  noMessageIntro();
  start();
  const std::string p = "mcPart_0_Learn";
  // A Learn part asks no question, so it goes straight to waiting for a choice.
  ASSERT_EQ(activity()->pState(), "Idle");
  EXPECT_TRUE(shown(p + "/mcAnimation_Base"));
  EXPECT_FALSE(shown(p + "/mcAnimation_cat"));

  click(p + "/rbOption_cat");
  EXPECT_EQ(activity()->pState(), "PlayAnimation");
  EXPECT_TRUE(shown(p + "/mcAnimation_cat"));
  EXPECT_FALSE(shown(p + "/mcAnimation_Base"));
  EXPECT_FALSE(shown(p + "/rbOption_cat"));
  d.advance(200);
  EXPECT_GT(frame(p + "/mcAnimation_cat"), 1);

  // Another option replaces the animation.
  click(p + "/rbOption_dog");
  // The replaced animation is hidden and also set back to frame 1, so that choosing it again plays
  // it from the start.
  EXPECT_FALSE(shown(p + "/mcAnimation_cat"));
  EXPECT_EQ(frame(p + "/mcAnimation_cat"), 1);
  EXPECT_TRUE(shown(p + "/mcAnimation_dog"));
  EXPECT_TRUE(shown(p + "/rbOption_cat"));
  EXPECT_FALSE(shown(p + "/rbOption_dog"));
  ASSERT_TRUE(reach("Idle"));
  EXPECT_TRUE(shown(p + "/mcAnimation_Base"));
  EXPECT_FALSE(shown(p + "/mcAnimation_dog"));
  EXPECT_TRUE(shown(p + "/rbOption_dog"));

  // The number in the button's name is the part it leads to, and here the button lies inside the
  // part being left.
  click(p + "/pbPart_1");
  EXPECT_FALSE(shown(p));
  EXPECT_TRUE(shown("mcPart_1_Check3"));
  EXPECT_EQ(activity()->pState(), "PlayQuestion");
}

// ---- parts this build cannot play ----

TEST_F(Find, APartOfAnotherClassesTypeIsReportedNotPlayed) {
  part("Memory", "PartSub");
  noMessageIntro();
  // Without a menu above it the activity stays open and shows the fault as a message; under a menu
  // the same kind of fault ends the activity.
  cHintFind* act = start();
  EXPECT_EQ(act->pState(), "Idle");
  EXPECT_TRUE(act->pEnabled()) << "the child can still leave";
  EXPECT_EQ(d.runtime().message(),
            "ERROR - mcPart_0_Memory: this program cannot play parts of the type "
            "Memory yet.");
  click("cbMenu");
  EXPECT_TRUE(shown("pbQuit"));
}

TEST_F(Find, AVideoPartWithoutItsFileShowsTheVideoErrorAndWaits) {
  part("Video", "PartVideo");
  noMessageIntro();
  d.writeModule("VideoPlayer", R"({"version": 1, "class": "cOvan_VideoPlayer", "root": "Main",
    "symbols": {"Main": {"type": "clip", "children": [
      {"name": "xvideoDisplay", "type": "video", "width": 64, "height": 48}]}}})");
  cHintFind* act = start();
  d.advance(100);
  EXPECT_EQ(act->pState(), "VideoError");
  EXPECT_EQ(d.runtime().message(), "ERROR - Unable to load/play video.");
  EXPECT_TRUE(act->pEnabled()) << "the child can leave through the menu";
  // The error state has no timer that leads out of it; only the child's choice to leave does.
  d.advance(60000);
  EXPECT_EQ(act->pState(), "VideoError");
}

// The error vStart raised, or "" when it raised none.
std::string errorOf(const std::function<void()>& vStart) {
  // Only Error is caught. An exception of another type passes through and fails the test, so it
  // cannot be taken for the expected message.
  try {
    vStart();
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

TEST_F(Find, AGapInThePartNumbersStopsWithAClearError) {
  part("Check", "PartCheck");
  // The clip is added to Main by hand to leave number 1 out; part() numbers the parts one after
  // another and could not make the gap.
  module["symbols"]["Main"]["children"].array().push_back(
      Json::parse(R"({"name":"mcPart_2_Check3","symbol":"PartCheck3"})"));
  EXPECT_NE(errorOf([&] { start(); }).find("no part mcPart_1_"), std::string::npos);
}

TEST_F(Find, AnUnknownPartTypeStopsWithAClearError) {
  // Jump is unknown altogether, so the start fails, whereas Memory is a known type that is only
  // reported as not playable.
  part("Jump", "PartSub");
  EXPECT_NE(errorOf([&] { start(); }).find("mcPart_0_Jump: no part type \"Jump\""),
            std::string::npos);
}

}  // namespace

namespace {

// ---- after the result, at part changes, and with buttons the artwork leaves to the child ----

TEST_F(Find, AfterTheResultTheOptionsTakeNoAnswerAndTheResultGoesOnce) {
  part("Check3", "PartCheck3");
  noMessageIntro();
  cHintFind* act = startUnderMenu();
  const std::string p = "mcPart_0_Check3";
  for (int n = 0; n < 2; ++n) {
    ASSERT_TRUE(reach("PlayQuestion"));
    click(p + "/rbOption_" + (question(p) == "0" ? "a" : "b"));  // the key is "ab"
    EXPECT_EQ(act->pState(), "Correct");
  }
  ASSERT_TRUE(reach("Result"));
  d.settle();
  ASSERT_EQ(menu->signals(), (std::vector<std::string>{"Module_Ready", "Update_Result"}));
  cSys::fDispatch(act, "Play_Result");
  // Gives the message time to end, so that input is on again and the clicks below are ignored
  // because of the state and not because input is off.
  d.advance(2000);
  for (const char* option : {"rbOption_a", "rbOption_b"}) {
    click(std::string("mcPart_0_Check3/") + option);
    d.advance(2000);
    EXPECT_EQ(act->pState(), "Result");
  }
  EXPECT_EQ(count("Update_Result"), 0) << "the menu alone hears it";
  EXPECT_EQ(menu->signals(), (std::vector<std::string>{"Module_Ready", "Update_Result"}));
  // A right answer counted after the end would make three of two, a score of 150.
  EXPECT_LE(*act->pPartList()[0].vScore, 100);
}

TEST_F(Find, TheAudioButtonLetsTheQuestionComeAgain) {
  part("Check", "PartCheck");
  addChild("PartCheck", R"({"name":"pbAudio_cat","symbol":"Btn","x":700,"y":600})");
  noMessageIntro();
  start();
  ASSERT_EQ(activity()->pState(), "PlayQuestion");
  click(P0 + "/pbAudio_cat");
  EXPECT_EQ(sounds(), std::vector<std::string>{"Audio_cat.mp3"});
  const std::string q = question(P0);
  // The word is heard, then the usual wait, then the question again.
  d.advance(QuestionMs + 30000 + 10);
  // The question is read after the click on the audio button, so q may be empty. The comparison is
  // then passed over and only the next check decides.
  EXPECT_TRUE(q.empty() || question(P0) == q) << "the question asked again is the same one";
  EXPECT_NE(question(P0), "") << "the question is heard again after the audio";
}

TEST_F(Find, APartThatStartsAgainKeepsItsEmptyBar) {
  part("Check", "PartCheck");
  // The button sits in Main, outside the part, and leads to the part that is already playing,
  // which starts that part again.
  module["symbols"]["Main"]["children"].array().push_back(
      Json::parse(R"({"name":"pbPart_0","symbol":"Btn","x":10,"y":700})"));
  noMessageIntro();
  start();
  ASSERT_EQ(activity()->pState(), "PlayQuestion");
  click(P0 + "/rbOption_" + question(P0));
  // The limit of 900 is below the second or so that the bar takes, so the part starts again while
  // the bar is still moving.
  ASSERT_TRUE(reach("PlayQuestion", 900)) << "the feedback ends before the bar is full";
  click("pbPart_0");
  // Long enough for the old movement to have finished; had it survived the new start, the bar
  // would stand at 1/3.
  d.advance(2000);
  EXPECT_EQ(d.find(P0 + "/mcScoreboard/mcScorebar")->scaleX(), 0);
  EXPECT_EQ(*activity()->pPartList()[0].vScore, 0);
}

TEST_F(Find, AHalfChosenPairHearsItsQuestionAgain) {
  part("CheckWithCombo", "PartCombo");
  noMessageIntro();
  start();
  const std::string p = "mcPart_0_CheckWithCombo";
  ASSERT_TRUE(reach("Idle"));
  click(p + "/cbOption_sun");
  EXPECT_EQ(activity()->pState(), "Idle");
  // Puts the clip back on its first frame, so a higher frame later can only come from a new
  // playing.
  d.find(p + "/mcQuestion_sun_hat")->gotoFrame(1, false);
  // The 30 s wait plus 100 ms, in which the clip moves past its first frame.
  d.advance(30100);
  EXPECT_GT(frame(p + "/mcQuestion_sun_hat"), 1) << "the question plays again";
}

TEST_F(Find, ARepeatedRunShowsThePushButtonOptionsAgain) {
  part("Check", "PartCheck");
  noMessageIntro();
  start();
  // Until cat has been asked and answered, its push button stays; then it goes with it.
  for (int n = 0; n < 3 && shown(P0 + "/pbOption_cat"); ++n) {
    ASSERT_TRUE(reach("PlayQuestion"));
    click(P0 + "/rbOption_" + question(P0));
    // After the last question no PlayQuestion comes, so the second half accepts the result
    // instead.
    ASSERT_TRUE(reach("PlayQuestion") || reach("Result"));
  }
  ASSERT_FALSE(shown(P0 + "/pbOption_cat"));
  click("cbMenu");
  click("pbRepeat");
  ASSERT_TRUE(reach("PlayQuestion"));
  EXPECT_TRUE(shown(P0 + "/pbOption_cat"));
}

TEST_F(Find, PartButtonsOfTheModuleStayAndAPartPastTheLastIsRefusedFirst) {
  part("Check", "PartCheck");
  part("Check3", "PartCheck3");
  for (const char* name : {"pbPart_1", "pbPart_7"}) {
    Json button = Json::parse(R"({"symbol":"Btn","y":700})");
    button["name"] = name;
    // "pbPart_" has seven characters, so index 7 is the part's digit. The two buttons get
    // different places and do not cover each other.
    button["x"] = name[7] == '1' ? 10 : 100;
    module["symbols"]["Main"]["children"].array().push_back(button);
  }
  noMessageIntro();
  start();
  EXPECT_TRUE(shown("pbPart_1"));
  EXPECT_TRUE(shown("pbPart_7"));
  EXPECT_FALSE(shown("pbQuit"));
  ASSERT_EQ(activity()->pState(), "PlayQuestion");
  std::string error;
  try {
    click("pbPart_7");
  } catch (const Error& e) {
    error = e.what();
  }
  EXPECT_NE(error.find("has no part 7"), std::string::npos) << error;
  // The engine still stands on its part and answers as before.
  click(P0 + "/rbOption_" + question(P0));
  // The missing part is refused before the current one is left, so the question still stands and
  // takes its answer.
  EXPECT_EQ(activity()->pState(), "Correct");
  ASSERT_TRUE(reach("PlayQuestion"));
  click("pbPart_1");
  EXPECT_TRUE(shown("mcPart_1_Check3"));
}

TEST_F(Find, ATapAnywhereInsideTheAnimationPausesIt) {
  part("Animation", "PartAnimation");
  // The wheel becomes a child inside the animation clip, so the click lands on a nested clip and
  // not on mcAnimation itself.
  addChild("Anim12", R"({"name":"mcWheel","symbol":"Mark","x":10,"y":10})");
  noMessageIntro();
  start();
  ASSERT_EQ(activity()->pState(), "PlayAnimation");
  d.advance(200);
  click("mcPart_0_Animation/mcAnimation/mcWheel");
  EXPECT_EQ(activity()->pState(), "Idle");
  const int paused = frame("mcPart_0_Animation/mcAnimation");
  d.advance(500);
  EXPECT_EQ(frame("mcPart_0_Animation/mcAnimation"), paused);
  // A second tap in the same place resumes the animation.
  click("mcPart_0_Animation/mcAnimation/mcWheel");
  EXPECT_EQ(activity()->pState(), "PlayAnimation");
}

}  // namespace

namespace {

// ---- faults of the artwork ----

TEST_F(Find, UnderTheMenuAnArtworkFaultEndsTheActivityAloneAndSaysWhere) {
  part("Check", "PartCheck");
  // A count of 0 leaves the part without questions, a fault that shows only when the part is
  // played.
  addChild("PartCheck", R"({"name":"tfQuestionCount","type":"text","text":"0","x":10,"y":700})");
  noMessageIntro();
  startUnderMenu();
  EXPECT_EQ(activity(), nullptr) << "the activity ended";
  EXPECT_EQ(d.runtime().topModule(), menu) << "the menu goes on";
  ASSERT_EQ(menu->signals(), (std::vector<std::string>{"Module_Ready", "End_Module"}));
  const Value& fault = menu->last("End_Module");
  // End_Module carries text for a fault, null when there is no result, and a record when there is
  // one, so the menu can tell the three apart.
  ASSERT_TRUE(fault.isText());
  // The text names both the activity and the part, which is what someone needs to find the faulty
  // artwork.
  EXPECT_NE(fault.asText().find("U01A01"), std::string::npos) << fault.asText();
  EXPECT_NE(fault.asText().find("mcPart_0_Check has no question to ask"), std::string::npos)
      << fault.asText();
  d.advance(60000);
  EXPECT_EQ(d.runtime().topModule(), menu);
}

TEST_F(Find, APartTypeTheClassDoesNotPlayIsAFaultInACourse) {
  part("YesNo", "PartSub");
  noMessageIntro();
  startUnderMenu();
  EXPECT_EQ(activity(), nullptr);
  const Value& fault = menu->last("End_Module");
  ASSERT_TRUE(fault.isText());
  EXPECT_NE(fault.asText().find("cannot play parts of the type YesNo"), std::string::npos)
      << fault.asText();
  // Under a menu the fault travels with End_Module only; the on-screen message is kept for an
  // activity started alone.
  EXPECT_EQ(d.runtime().message(), "") << "no debugging text on the child's screen";
}

}  // namespace
