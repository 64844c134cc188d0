// The find parts with sub-scenes: every scene is scanned for its questions before the first is
// asked, so that the score counts them all; then the main questions are asked one by one, each
// followed by the questions of the sub-scene it names.
#include "FindSubScenePlayer.h"

#include <algorithm>
#include <charconv>

#include "Error.h"
#include "Scene.h"
#include "cArray.h"
#include "cHintFind.h"

using Find = cHintFind;

// mPartSub and mPartLabels are references to the caller's own objects, so these must outlive the
// player, and what is assigned to them here changes the caller's values.
FindSubScenePlayer::FindSubScenePlayer(cOvan_Main& vActivity, std::string& vPartSub,
                                       std::vector<std::string>& vPartLabels)
    : FindCheckPlayer(vActivity), mPartSub(vPartSub), mPartLabels(vPartLabels) {}

// The same type is given for both kinds of part; where CheckWithSub2 differs, fShowScene asks the
// activity for the part's type.
const std::string& FindSubScenePlayer::fType() const {
  return Find::Type_Check;
}

// mQuestionList holds just the scene being asked, so its size would be too small. The total grows
// with each fScan and is final once the last scene has been scanned.
std::size_t FindSubScenePlayer::fQuestionCount() const {
  return static_cast<std::size_t>(mActivity.fCurrentPart().vTotalQuestions.value_or(0));
}

// The reference points into vSubList, so it must not be kept across a push_back in fScan. The
// first record with the label is the one found.
cOvan_Main::SceneRecord& FindSubScenePlayer::fRecord(const std::string& vLabel) {
  for (auto& record : *mActivity.fCurrentPart().vSubList)
    if (record.vLabel == vLabel) return record;
  throw Error("cHintFind.GoPartSub " + mPart.element()->name() + " has not scanned the scene " +
              vLabel);
}

// On false the caller must leave the scene alone, as the part is not there yet. The test compares
// frames, not names, so two labels on one frame count as the same scene.
bool FindSubScenePlayer::fAtScene(const std::string& vLabel) {
  cMovieClip& part = mActivity.fPartClip();
  if (!part.fHasLabel(vLabel))
    throw Error("cHintFind." + mState + " " + mPart.element()->name() + " has no scene " + vLabel +
                " (no frame label of that name)");
  if (part.pCurrentFrame() == part.fGetLabelFrame(vLabel)) return true;
  // Nothing in fScan shows the part again, so the jumps from scene to scene stay out of sight
  // until fShowScene.
  Scene::fShow(mPart, false);
  cSys::fStartPlayer(&mActivity, Find::Signal_Delay, mPart.element(), vLabel);
  return false;
}

bool FindSubScenePlayer::fSetUp() {
  mQuestionN = 0;
  mTryN = 0;
  mScore = 0;
  mQuestionList.clear();
  // Scanning begins with the main scene alone; fScan adds the sub-scenes once it knows the main
  // questions.
  mPartLabels = {Find::Label_Main};
  cOvan_Main::PartRecord& part = mActivity.fCurrentPart();
  part.vTotalQuestions = 0;
  // Old records have to go, since fRecord takes the first match and would find one whose
  // vQuestionN is already used up.
  part.vSubList->clear();
  // A part that starts again starts from no score.
  part.vScore = 0;
  part.vStars = 0;
  mActivity.fResetScoreboard();
  cSys::fDispatch(&mActivity, Find::Signal_Done);
  return true;
}

// Returns true even when the part is still on its way to the scene: the state is handled, and the
// work is done when it is entered again.
bool FindSubScenePlayer::fEnter(const std::string& vState) {
  if (vState == Find::State_StartPart) {
    if (fAtScene(mPartLabels.front())) fScan();
  } else if (vState == Find::State_GoPartSub) {
    if (fAtScene(mPartSub)) fShowScene();
  } else {
    return false;
  }
  return true;
}

// Handles one scene per call and then removes its label; fDone enters StartPart again as long as
// labels are left. A main scene with three questions whose sub-scenes have 2, 2 and 0 gives a
// total of 7.
void FindSubScenePlayer::fScan() {
  // A copy, because mPartLabels grows and loses its front element further down, which would leave
  // a reference dangling.
  const std::string label = mPartLabels.front();
  cOvan_Main::PartRecord& part = mActivity.fCurrentPart();
  cOvan_Main::SceneRecord record{label, {}, 0};
  for (const auto& clip : mActivity.fPartChildren("mcQuestion")) Scene::fStopAtFirstFrame(clip);
  for (const auto& clip : mActivity.fPartChildren("mcCorrect")) {
    Scene::fStopAtFirstFrame(clip);
    Scene::fShow(clip, false);
    record.vQuestionList.push_back(Scene::fSuffix(clip));
  }
  cArray::fRandomize(record.vQuestionList);
  if (Handle count = mActivity.fPartChild("tfQuestionNum")) {
    // The number as int() reads it: leading blanks, then digits.
    const std::string text = count.element()->text();
    // For a text of blanks the search gives npos, so the minimum keeps the start inside the text;
    // the empty range then fails to parse and is reported.
    const std::size_t begin = std::min(text.find_first_not_of(" \t\r\n"), text.size());
    int keep = 0;
    auto [end, ec] = std::from_chars(text.data() + begin, text.data() + text.size(), keep);
    // Also catches a number too large for int. Text after the digits is ignored, so "3 of 5" reads
    // as 3.
    if (ec != std::errc() || end == text.data() + begin)
      throw Error("cHintFind.StartPart tfQuestionNum of " + mPart.element()->name() + " at " +
                  label + " holds \"" + text + "\", not a number of questions");
    // The list is already shuffled, so "3" keeps three random questions out of five and "0" keeps
    // none. A negative number, or one not below the size, leaves the list whole.
    if (keep >= 0 && keep < static_cast<int>(record.vQuestionList.size()))
      record.vQuestionList.resize(static_cast<std::size_t>(keep));
  }
  // Only the main scene adds labels, so sub-scenes go one level deep. This comes after the cut, so
  // the sub-scene of a dropped main question is neither scanned nor counted.
  if (label == Find::Label_Main) {
    for (const auto& q : record.vQuestionList) {
      // The main scene is scanned once; a question of that name would scan it for ever.
      if (q == Find::Label_Main)
        throw Error("cHintFind.StartPart " + mPart.element()->name() +
                    ": the main question mcCorrect_Main names the main scene, not a sub-scene");
      // Checked during the scan, so that a missing scene is reported before the first question and
      // not in the middle of the part.
      if (!mActivity.fPartClip().fHasLabel(q))
        throw Error("cHintFind.StartPart " + mPart.element()->name() + " has no scene " + q +
                    " for its main question mcCorrect_" + q);
      mPartLabels.push_back(q);
    }
  }
  *part.vTotalQuestions += static_cast<int>(record.vQuestionList.size());
  // The record is moved from here, so its questions must be counted before this line.
  part.vSubList->push_back(std::move(record));
  Scene::fRest(mActivity.fPartChildren("mcTryAgain"));
  Scene::fRest(mActivity.fPartChildren("mcWrong"));
  for (const auto& option : mActivity.fPartChildren("rbOption")) {
    Scene::fSelect(option, false);
    Scene::fEnable(option, true);
    Scene::fShow(option, true);
  }
  for (const auto& option : mActivity.fPartChildren("pbOption")) {
    Scene::fEnable(option, true);
    Scene::fShow(option, true);
  }
  mPartLabels.erase(mPartLabels.begin());
  cSys::fDispatch(&mActivity, Find::Signal_Done);
}

void FindSubScenePlayer::fShowScene() {
  for (const auto& clip : mActivity.fPartChildren("mcQuestion")) Scene::fStopAtFirstFrame(clip);
  for (const auto& prefix : {"mcCorrect", "mcTryAgain", "mcWrong"})
    Scene::fRest(mActivity.fPartChildren(prefix));
  // In CheckWithSub2 the main scene keeps the options of its questions asked closed.
  const bool closeAsked =
      mActivity.fPartType() == Find::Type_CheckWithSub2 && mPartSub == Find::Label_Main;
  // The first vQuestionN entries of the main list have been asked. With the list 3, 1, 2 and
  // vQuestionN at 1, just option 3 counts as asked. The minimum keeps the iterator inside the
  // list.
  const cOvan_Main::SceneRecord& main = fRecord(Find::Label_Main);
  const auto asked = main.vQuestionList.begin() +
                     std::min<std::ptrdiff_t>(main.vQuestionN, std::ssize(main.vQuestionList));
  for (const auto& option : mActivity.fPartChildren("rbOption")) {
    Scene::fSelect(option, false);
    Scene::fShow(option, true);
    const bool wasAsked =
        std::find(main.vQuestionList.begin(), asked, Scene::fSuffix(option)) != asked;
    Scene::fEnable(option, !(closeAsked && wasAsked));
  }
  // Shown last, so the child does not see the clips and options being reset.
  Scene::fShow(mPart, true);
  cSys::fDispatch(&mActivity, Find::Signal_Done);
}

// Reads the part's vScore, so fSceneShown sets that before calling. The bar takes the share of
// right answers, 3 of 12 giving a scale of 0.25; the board takes the star band plus one, as frames
// count from 1.
void FindSubScenePlayer::fShowScore() {
  const cOvan_Main::PartRecord& part = mActivity.fCurrentPart();
  const int total = part.vTotalQuestions.value_or(0);
  auto* board = mActivity.fPartClip().fGetChild("mcScoreboard").as<cMovieClip>();
  if (!board)
    throw Error("cHintFind.GoPartSub mcScoreboard of " + mPart.element()->name() +
                " is not a timeline clip");
  const double fill = total == 0 ? 0 : std::min(1.0, static_cast<double>(mScore) / total);
  board->fGetChild("mcScorebar").element()->setScaleX(fill);
  board->fStop(cOvan_Main::fStarBand(part.vScore.value_or(0)) + 1);
}

// The main scene resumes where its record left off, while a sub-scene starts at its first question
// each time. Both fill mQuestionList and mQuestionN before PlayQuestion is entered.
void FindSubScenePlayer::fSceneShown() {
  cOvan_Main::PartRecord& part = mActivity.fCurrentPart();
  mTryN = 0;
  if (mPartSub == Find::Label_Main) {
    const cOvan_Main::SceneRecord& main = fRecord(Find::Label_Main);
    mQuestionList = main.vQuestionList;
    mQuestionN = main.vQuestionN;
    // No question in any scene is no score, not 0 of 0.
    const int total = part.vTotalQuestions.value_or(0);
    // A percentage over the questions of the scanned scenes: a score of 7 with 10 questions gives
    // 70.
    part.vScore = total == 0 ? 0 : std::min(100.0, 100.0 * mScore / total);
    fShowScore();
    // Holds after the last main question and also for a main scene with no questions at all;
    // either way the part is over.
    if (mQuestionN >= static_cast<int>(mQuestionList.size()))
      mActivity.fNextPart();
    else
      mActivity.pState(Find::State_PlayQuestion);
    return;
  }
  mQuestionN = 0;
  // A copy is shuffled, so the order kept in the record does not change.
  mQuestionList = fRecord(mPartSub).vQuestionList;
  cArray::fRandomize(mQuestionList);
  fShowScore();
  if (mQuestionList.empty()) {
    // A sub-scene without questions has nothing to ask: the main scene goes on.
    mPartSub = Find::Label_Main;
    mActivity.pState(Find::State_GoPartSub);
    return;
  }
  mActivity.pState(Find::State_PlayQuestion);
}

// StartPart loops until no label is left to scan, then the main scene is opened. States not
// treated here, such as a retry, go to the base class.
bool FindSubScenePlayer::fDone() {
  if (mState == Find::State_StartPart) {
    if (!mPartLabels.empty()) {
      mActivity.pState(Find::State_StartPart);
    } else {
      mPartSub = Find::Label_Main;
      mActivity.pState(Find::State_GoPartSub);
    }
  } else if (mState == Find::State_GoPartSub) {
    fSceneShown();
  } else if (mState == Find::State_Correct || mState == Find::State_Wrong) {
    fAnswered();
  } else {
    return FindCheckPlayer::fDone();
  }
  return true;
}

void FindSubScenePlayer::fAnswered() {
  const std::string q = mActivity.fQuestion();
  mActivity.fShowPartChild("mcAnswer_" + q, true);
  fHideFeedback();
  fResetOptions();
  if (mPartSub == Find::Label_Main) {
    // Right or wrong, the child goes into the scene the question names.
    ++fRecord(Find::Label_Main).vQuestionN;
    // mPartSub must be set before GoPartSub is entered, because fEnter reads it to find the scene.
    mPartSub = q;
    mActivity.pState(Find::State_GoPartSub);
  } else if (mQuestionN < static_cast<int>(mQuestionList.size()) - 1) {
    mTryN = 0;
    ++mQuestionN;
    mActivity.pState(Find::State_PlayQuestion);
  } else {
    // The sub-scene is used up, and the main scene's own record decides what comes next.
    mPartSub = Find::Label_Main;
    mActivity.pState(Find::State_GoPartSub);
  }
}
