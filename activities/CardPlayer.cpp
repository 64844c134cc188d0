// The question cards: every card shuffled, every question of a card asked in the order the child
// picks, each answered on the card's picture.
#include "CardPlayer.h"

#include "Error.h"
#include "Scene.h"
#include "cArray.h"
#include "cMovieClip.h"
#include "cOvan_Main.h"
#include "cString.h"

// Runs a part made of picture cards, with two levels of question: mQuestionN picks the card from
// the shuffled list, and mCurrQuestion is the suffix of the question picked on it. A click on a
// question button leads to PlayQuestion, and one on an option of the picture to Evaluate. After
// the feedback, fDone goes back to Idle for the card's remaining questions, then to the next card,
// then to the next part. An empty mCurrQuestion means that the child has still to pick, and the
// clicks and the repeat depend on it.
cMovieClip& CardPlayer::fCard() const {
  const std::string& name = mActivity.fQuestion();
  auto* card = mActivity.fPartClip().fGetChild(name).as<cMovieClip>();
  if (!card)
    throw Error("cHintFind_Multiple." + mState + " " + name + " of " + mPart.element()->name() +
                " is not a timeline clip");
  return *card;
}

// Looked up under the current card, so the result changes as soon as mQuestionN does.
cMovieClip& CardPlayer::fPicture() const {
  auto* picture = fCard().fGetChild("mcPicture").as<cMovieClip>();
  if (!picture)
    throw Error("cHintFind_Multiple." + mState + " mcPicture of " + mActivity.fQuestion() +
                " is not a timeline clip");
  return *picture;
}

bool CardPlayer::fSetUp() {
  mQuestionN = 0;
  mTryN = 0;
  mScore = 0;
  mCurrQuestion.clear();
  mQuestionList.clear();
  // The cards are known by their names, which are unique among the part's children.
  for (const auto& card : mActivity.fPartChildren("mcQuestion")) {
    Scene::fShow(card, false);
    mQuestionList.push_back(card.element()->name());
  }
  if (mQuestionList.empty())
    throw Error("cHintFind_Multiple.GoPart " + mPart.element()->name() +
                " has no card to ask (no mcQuestion child)");
  cArray::fRandomize(mQuestionList);
  mActivity.fResetScoreboard();
  // Set to 0 until StartPart has counted, so fQuestionCount never reports an earlier total.
  mActivity.fCurrentPart().vTotalQuestions = 0;
  cSys::fDispatch(&mActivity, cOvan_Main::Signal_Done);
  return true;
}

// Counts the questions on all cards, not the cards: 3 cards with 4 questions each give 12, while
// mQuestionList holds 3 entries.
std::size_t CardPlayer::fQuestionCount() const {
  return static_cast<std::size_t>(mActivity.fCurrentPart().vTotalQuestions.value_or(0));
}

bool CardPlayer::fEnter(const std::string& vState) {
  if (vState == cOvan_Main::State_StartPart) {
    // The cards play no introduction: the part counts its questions and asks at once.
    int total = 0;
    for (const auto& name : mQuestionList) {
      auto* card = mActivity.fPartClip().fGetChild(name).as<cMovieClip>();
      if (card) total += static_cast<int>(card->fGetChildList(std::string("mcQuestion")).size());
    }
    mActivity.fCurrentPart().vTotalQuestions = total;
    cSys::fDispatch(&mActivity, cOvan_Main::Signal_Done);
  } else if (vState == cOvan_Main::State_GoQuestion) {
    fGoQuestion();
  } else {
    return false;
  }
  return true;
}

void CardPlayer::fGoQuestion() {
  cSys::fEndTimer();
  mTryN = 0;
  mCurrQuestion.clear();
  cMovieClip& card = fCard();
  for (const auto& button : card.fGetChildList(std::string("pbQuestion"))) {
    Scene::fShow(button, true);
    // A button's enabled flag is also the record of what is left to ask: fClick disables the
    // button picked, and fDone looks for one still enabled. Enabling them elsewhere would make the
    // card ask its questions again.
    Scene::fEnable(button, true);
  }
  Scene::fShowAll(card.fGetChildList(std::string("mcQuestion")), false);
  cMovieClip& picture = fPicture();
  Scene::fShowAll(picture.fGetChildList(std::string("mcCorrect")), false);
  Scene::fShowAll(picture.fGetChildList(std::string("mcWrong")), false);
  for (const auto& option : picture.fGetChildList(std::string("pbOption")))
    Scene::fEnable(option, true);
  // The picture takes no clicks until fAsk opens it, as there is no question yet that an option
  // could answer.
  picture.pEnabled(false);
  for (const auto& other : mActivity.fPartChildren("mcQuestion"))
    Scene::fShow(other, other.element() == card.pPeer());
  cSys::fDispatch(&mActivity, cOvan_Main::Signal_Done);
}

void CardPlayer::fPlayCardQuestion(const std::string& vSignal) {
  Handle clip = fCard().fGetChild("mcQuestion_" + mCurrQuestion);
  Scene::fShow(clip, true);
  mActivity.fPlay(clip, vSignal);
  // The clip carries no sound: the card's spoken question plays beside it when the module has it.
  const std::string said = mActivity.fSoundPrefix() + "Question_" + mCurrQuestion + ".mp3";
  if (cSys::fGetSymbol(said)) cSys::fStartSound(&mActivity, "", said);
}

bool CardPlayer::fAsk() {
  cSys::fEndTimer();
  mActivity.pEnabled(true);
  cMovieClip& card = fCard();
  // The question buttons are hidden while a question runs, so the child cannot change to another
  // before answering. fDone shows them again.
  Scene::fShowAll(card.fGetChildList(std::string("pbQuestion")), false);
  fPicture().pEnabled(true);
  fPlayCardQuestion(cOvan_Main::Signal_Done);
  return true;
}

bool CardPlayer::fSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  (void)vTarget, (void)vData;
  if (vSignal != cOvan_Main::Signal_Repeat_Question || mCurrQuestion.empty()) return false;
  // Answers with Repeat_Timer, not Done, so the end of a repeat is not taken for the end of the
  // first asking. Between questions there is nothing to repeat and the signal is refused.
  fPlayCardQuestion(cOvan_Main::Signal_Repeat_Timer);
  return true;
}

bool CardPlayer::fClick(const Handle& vTarget) {
  if (!vTarget) return false;
  const std::string& name = vTarget.element()->name();
  const std::string prefix = cString::fPrefix(name);
  // Accepted only between questions. The suffix is stored before the state changes because fAsk
  // builds the clip name from it.
  if (prefix == "pbQuestion" && mCurrQuestion.empty()) {
    Scene::fEnable(vTarget, false);
    mCurrQuestion = Scene::fSuffix(vTarget);
    mActivity.pState(cOvan_Main::State_PlayQuestion);
    return true;
  }
  // An option answers only while a question of the card is being asked.
  if (prefix == "pbOption" && !mCurrQuestion.empty()) {
    mChoice = Scene::fSuffix(vTarget);
    mActivity.pState(cOvan_Main::State_Evaluate);
    return true;
  }
  return false;
}

PartPlayer::Judgement CardPlayer::fJudge() {
  // No answer key is needed: the right option has the suffix of the question, so question "2" is
  // answered by pbOption_2.
  return mChoice == mCurrQuestion ? Judgement::Right : Judgement::Wrong;
}

bool CardPlayer::fFeedback(const std::string& vState) {
  if (vState == cOvan_Main::State_TryAgain) {
    cSys::fStartSound(&mActivity, cOvan_Main::Signal_Done, "FB_TryAgain.mp3");
    return true;
  }
  cMovieClip& picture = fPicture();
  // Named by the question, not the choice. If question 2 is answered with option 5, mcWrong_2
  // plays and pbOption_2 is hidden, so the feedback takes the place of the right option in both
  // outcomes.
  Handle clip = picture.fGetChild("mc" + vState + "_" + mCurrQuestion);
  Scene::fShow(clip, true);
  Scene::fShow(picture.fGetChild("pbOption_" + mCurrQuestion, false), false);
  mActivity.fPlay(clip);
  return true;
}

bool CardPlayer::fDone() {
  if (mState == cOvan_Main::State_StartPart) {
    mActivity.pState(cOvan_Main::State_GoQuestion);
  } else if (mState == cOvan_Main::State_GoQuestion) {
    mActivity.pState(cOvan_Main::State_Idle);
  } else if (mState == cOvan_Main::State_TryAgain) {
    // mCurrQuestion and mTryN are kept, so the same question is asked again and the try still
    // counts.
    mActivity.pState(cOvan_Main::State_PlayQuestion);
  } else if (mState == cOvan_Main::State_Correct || mState == cOvan_Main::State_Wrong) {
    cMovieClip& card = fCard();
    cMovieClip& picture = fPicture();
    // The feedback clip is hidden and the option brought back while mCurrQuestion still names
    // them; it is cleared just below.
    Scene::fShow(picture.fGetChild("mc" + mState + "_" + mCurrQuestion, false), false);
    Scene::fShow(picture.fGetChild("pbOption_" + mCurrQuestion, false), true);
    mTryN = 0;
    mCurrQuestion.clear();
    mChoice.clear();
    picture.pEnabled(false);
    Scene::fShowAll(card.fGetChildList(std::string("mcQuestion")), false);
    bool left = false;
    for (const auto& button : card.fGetChildList(std::string("pbQuestion"))) {
      // Buttons already used are shown too but stay disabled, so they do not count as left. With 4
      // questions and 3 asked, one enabled button keeps the card in play.
      Scene::fShow(button, true);
      if (auto* b = button.as<cDisplayObject>(); b && b->pEnabled()) left = true;
    }
    if (left) {
      mActivity.pState(cOvan_Main::State_Idle);
    } else if (mQuestionN < static_cast<int>(mQuestionList.size()) - 1) {
      // Moves to the next card, not the next question. With 3 cards, mQuestionN 2 is the last and
      // the part ends instead.
      ++mQuestionN;
      mActivity.pState(cOvan_Main::State_GoQuestion);
    } else {
      mActivity.fNextPart();
    }
  } else {
    return false;
  }
  return true;
}
