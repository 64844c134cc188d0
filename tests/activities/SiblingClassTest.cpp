// A new activity class as the seams make it: its own part player for the type it owns, the find
// activity's player shared for "Check", and nothing of cHintFind derived.
#include <gtest/gtest.h>

#include "FindCheckPlayer.h"
#include "FindScene.h"
#include "Scene.h"
#include "SceneProbe.h"

namespace {

// "CheckNoLimit" in its least form: every "mcCorrect_<q>" asked in turn, tries without end.
class NoLimitPlayer : public PartPlayer {
 public:
  using PartPlayer::PartPlayer;
  // Builds the questions from the artwork, so "mcCorrect_dog" becomes the question "dog", in the
  // order the clips are given. The list and both counters start afresh, so setting the part up
  // again doesn't add to the old list.
  bool fSetUp() override {
    mQuestionList.clear();
    for (const auto& clip : mActivity.fPartChildren("mcCorrect"))
      mQuestionList.push_back(Scene::fSuffix(clip));
    mQuestionN = 0;
    mTryN = 0;
    // This part has nothing to play before its first question, so it sends the Done itself;
    // fDone() then takes StartPart on to PlayQuestion.
    cSys::fDispatch(&mActivity, cOvan_Main::Signal_Done);
    return true;
  }
  Judgement fJudge() override {
    return mChoice == mActivity.fQuestion() ? Judgement::Right : Judgement::Wrong;
  }
  // Takes only named options: "rbOption_dog" makes the choice "dog", and anything else returns
  // false as not handled. The choice is stored before the change to Evaluate, because the judging
  // reads it.
  bool fClick(const Handle& vTarget) override {
    if (Scene::fSuffix(vTarget).empty() ||
        cString::fPrefix(vTarget.element()->name()) != "rbOption")
      return false;
    mChoice = Scene::fSuffix(vTarget);
    mActivity.pState(cOvan_Main::State_Evaluate);
    return true;
  }
  // Moves the part on when a state has finished. A wrong answer leads through TryAgain back to
  // PlayQuestion without touching mQuestionN or counting tries, so the same question stays until
  // it is answered. States not named here return false.
  bool fDone() override {
    if (mState == cOvan_Main::State_StartPart) {
      mActivity.pState(cOvan_Main::State_PlayQuestion);
    } else if (mState == cOvan_Main::State_Evaluate) {
      mActivity.pState(mCorrect ? cOvan_Main::State_Correct : cOvan_Main::State_TryAgain);
    } else if (mState == cOvan_Main::State_TryAgain) {
      Scene::fShowAll(mActivity.fPartChildren("rbOption"), true);
      mActivity.pState(cOvan_Main::State_PlayQuestion);
    } else if (mState == cOvan_Main::State_Correct) {
      // The counter rises before the test: with three questions, 1 and 2 ask the next one and 3
      // leaves the part.
      if (++mQuestionN < static_cast<int>(mQuestionList.size()))
        mActivity.pState(cOvan_Main::State_PlayQuestion);
      else
        mActivity.fNextPart();
    } else {
      return false;
    }
    return true;
  }
};

class cTapUntilFound : public cOvan_Main {
 public:
  static inline const std::string ClassName = "cTapUntilFound";
  explicit cTapUntilFound(const ElementPtr& e) : cOvan_Main(e) {
    fAddPlayer<FindCheckPlayer>({Type_Check});
    fAddPlayer<NoLimitPlayer>({Type_CheckNoLimit});
  }
  static cObject* fCreate(const ElementPtr& e) { return cOvan_Main::fCreate(e); }
  using cOvan_Main::pState;
  // The prologue runs first for each state, including those handed on to cOvan_Main. Only Start
  // and Result have entries of their own here.
  void pState(const std::string& v) override {
    fStatePrologue(v);
    if (v == State_Start)
      fStartEntry(ClassName);
    else if (v == State_Result)
      fResultEntry(fPlayedScoredTypes(), true);
    else
      cOvan_Main::pState(v);
  }
};

class Sibling : public FindScene {
 protected:
  // The sound names carry the part's type and place, as in "CheckNoLimit_0_Question_dog.mp3", so a
  // test must add CheckNoLimit first and Check second.
  Sibling() {
    cSys::fAddDefinition<cTapUntilFound>();
    module["class"] = cTapUntilFound::ClassName;
    for (const char* head : {"CheckNoLimit_0_Question_", "Check_1_Question_"})
      for (const char* word : {"dog", "sun"})
        module["symbols"][std::string(head) + word + ".mp3"] =
            Json::parse(R"({"type":"sound","file":"question.wav"})");
  }
  cOvan_Main* running() { return dynamic_cast<cTapUntilFound*>(d.runtime().topModule()); }
  ::testing::AssertionResult reach(const std::string& vState) {
    return SceneProbe::reach(d, vState, 10000);
  }
};

TEST_F(Sibling, PlaysItsOwnTypeAndSharesTheFindCheck) {
  part("CheckNoLimit", "PartCheck");
  part("Check", "PartCheck");
  noMessageIntro();
  start();
  ASSERT_NE(running(), nullptr);
  const std::string p0 = "mcPart_0_CheckNoLimit";
  // Its own type: more wrong tries than the engine's two, and the question stays.
  ASSERT_TRUE(reach("PlayQuestion"));
  const std::string first = running()->fQuestion();
  // Leaving out the right option gives two wrong clicks, for example "cat" and "sun" when "dog" is
  // asked.
  for (std::string wrong : {"cat", "dog", "sun"}) {
    if (wrong == first) continue;
    ASSERT_TRUE(reach("PlayQuestion"));
    click(p0 + "/rbOption_" + wrong);
    EXPECT_EQ(running()->pState(), "TryAgain");
  }
  ASSERT_TRUE(reach("PlayQuestion"));
  EXPECT_EQ(running()->fQuestion(), first);
  for (int n = 0; n < 3; ++n) {
    ASSERT_TRUE(reach("PlayQuestion"));
    click(p0 + "/rbOption_" + running()->fQuestion());
  }
  // The shared find player: the Check part as the find activity plays it, and only it counts.
  ASSERT_TRUE(reach("PlayQuestion"));
  EXPECT_TRUE(shown("mcPart_1_Check"));
  for (int n = 0; n < 3; ++n) {
    ASSERT_TRUE(reach("PlayQuestion"));
    click("mcPart_1_Check/rbOption_" + running()->fQuestion());
  }
  ASSERT_TRUE(reach("Result"));
  d.advance(2000);
  ASSERT_TRUE(running()->pResult());
  // Three of three right in the Check part give three stars; the wrong tries in part 0 take
  // nothing off.
  EXPECT_EQ(running()->pResult()->vStars, 3);
}

}  // namespace
