// The match game's drag types: Drag asks for a target, Drag2 for an item, Drag5 shows one item
// per question; Drag3 and Drag4 ask one question per labelled frame with one target there.
#include "MatchDragPlayer.h"

#include "DragAndDrop.h"
#include "Error.h"
#include "Scene.h"
#include "cArray.h"
#include "cOvan_Main.h"
#include "cString.h"

namespace {

using M = cOvan_Main;

// A target's children are looked up inside it: the target must be a container.
const cSprite& container(const Handle& vElement) {
  auto* sprite = vElement.as<cSprite>();
  if (!sprite)
    throw Error("cHintMatch " + (vElement ? vElement.element()->name() : std::string("(none)")) +
                " is not a container");
  return *sprite;
}

Handle childOf(const Handle& vTarget, const std::string& vName) {
  // An empty target gives an empty handle here instead of the error container throws, so fJudge
  // can look inside a target that may not exist.
  return vTarget ? container(vTarget).fGetChild(vName, false) : Handle();
}

}  // namespace

const std::string& MatchDragPlayer::fType() const {
  return mActivity.fPartType();
}

bool MatchDragPlayer::fOneTarget() const {
  return fType() == M::Type_Drag3 || fType() == M::Type_Drag4;
}

Handle MatchDragPlayer::fHotSpot(const std::string& vKey) const {
  return mActivity.fPartChild("hsOption_" + vKey);
}

bool MatchDragPlayer::fSetUp() {
  mQuestionN = 0;
  mTryN = 0;
  mScore = 0;
  mQuestionList.clear();
  mDrag = {};
  // A part that starts again starts from no score.
  mActivity.fCurrentPart().vScore = 0;
  mActivity.fCurrentPart().vStars = 0;
  if (fOneTarget()) {
    // The part stays hidden until fGoQuestion has it at the frame of its first question.
    Scene::fShow(mPart, false);
    for (int i = 0; mActivity.fPartClip().fHasLabel("Question_" + std::to_string(i)); ++i)
      mQuestionList.push_back(std::to_string(i));
  } else {
    for (const auto& prefix : {"mcCorrect", "mcWrong", "mcTryAgain"})
      Scene::fRest(mActivity.fPartChildren(prefix));
    Scene::fShowAll(mActivity.fPartChildren("mcDrag"), false);
    // Drag5 starts with its hot spots hidden because fAsk brings them out one question at a time.
    Scene::fShowAll(mActivity.fPartChildren("hsOption"), fType() != M::Type_Drag5);
    if (fType() == M::Type_Drag5) {
      for (const auto& prompt : mActivity.fPartChildren("mcQuestion")) {
        mQuestionList.push_back(Scene::fSuffix(prompt));
        Scene::fShow(prompt, false);
      }
    }
    for (const auto& target : mActivity.fPartChildren("mcDrop")) {
      for (const auto& placed : container(target).fGetChildList(std::string("mcCorrect"))) {
        // Whether a mcCorrect child is visible is the only record that its item has been placed:
        // fJudge and fShowAnswer both read it, so it has to start hidden.
        Scene::fShow(placed, false);
        // Drag asks for targets, once per item that belongs there: a target "mcDrop_a" with two
        // mcCorrect children puts "a" in the list twice.
        if (fType() == M::Type_Drag) mQuestionList.push_back(Scene::fSuffix(target));
        // Drag2 asks for items, so the key comes from the child: "mcCorrect_3" inside any target
        // adds "3". An item that two targets take is asked twice.
        if (fType() == M::Type_Drag2) mQuestionList.push_back(Scene::fSuffix(placed));
      }
    }
  }
  if (mQuestionList.empty())
    throw Error("cHintMatch.GoPart " + mPart.element()->name() + " has no question to ask");
  mActivity.fResetScoreboard();
  // For Drag3 and Drag4 the list holds frame numbers, so the shuffle makes the part jump between
  // its frames in random order.
  cArray::fRandomize(mQuestionList);
  cSys::fDispatch(&mActivity, M::Signal_Done);
  return true;
}

bool MatchDragPlayer::fEnter(const std::string& vState) {
  if (vState != M::State_GoQuestion || !fOneTarget()) return false;
  fGoQuestion();
  return true;
}

void MatchDragPlayer::fGoQuestion() {
  cSys::fEndTimer();
  cMovieClip& part = mActivity.fPartClip();
  const std::string label = "Question_" + mActivity.fQuestion();
  if (part.pCurrentLabel() != label) {
    // The question's elements exist once the part stands at its frame; GoQuestion comes again.
    Scene::fShow(mPart, false);
    cSys::fStartPlayer(&mActivity, M::Signal_Delay, mPart.element(), label);
    return;
  }
  Handle question = part.fGetChild("mcQuestion");
  Scene::fStopAtFirstFrame(question);
  Scene::fShow(question, true);
  for (const auto& name : {"mcCorrect", "mcWrong", "mcTryAgain"})
    mActivity.fShowPartChild(name, false);
  Handle target = part.fGetChild("mcDrop");
  Scene::fShow(target, true);
  // fJudge shows this child after a right drop, so it is hidden before the question is put.
  Scene::fShow(fNamedAnswer(), false);
  Scene::fShowAll(mActivity.fPartChildren("hsOption"), true);
  Scene::fShowAll(mActivity.fPartChildren("mcDrag"), false);
  Scene::fShow(mPart, true);
  cSys::fDispatch(&mActivity, M::Signal_Done);
}

Handle MatchDragPlayer::fNamedAnswer() const {
  Handle target = mActivity.fPartClip().fGetChild("mcDrop");
  const auto named = container(target).fGetChildList(std::string("mcCorrect_"));
  if (named.empty())
    throw Error("cHintMatch " + mPart.element()->name() +
                " mcDrop names no right item (no mcCorrect_ child)");
  return named.front();
}

bool MatchDragPlayer::fAsk() {
  if (fOneTarget()) {
    cSys::fEndTimer();
    // Input is open while the prompt still plays, so a drag can begin and end in PlayQuestion;
    // fDrop allows for that.
    mActivity.pEnabled(true);
    Handle question = mActivity.fPartClip().fGetChild("mcQuestion");
    Scene::fShow(question, true);
    mActivity.fPlay(question);
    return true;
  }
  // Drag and Drag2 need nothing prepared here: their hot spots have been in view since fSetUp.
  if (fType() != M::Type_Drag5) return false;
  // The items come one question at a time.
  Scene::fShow(fHotSpot(mActivity.fQuestion()), true);
  mActivity.fPlayQuestionEntry();
  return true;
}

bool MatchDragPlayer::fSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  (void)vData;
  if (vSignal == M::Signal_MouseDown) {
    Handle pressed(vTarget);
    if (!pressed || cString::fPrefix(pressed.element()->name()) != "hsOption") return false;
    fPickUp(pressed);
  } else if (vSignal == M::Signal_Drag) {
    // A filled mDrag is the sign that a drag is under way; moves and drops without one are left
    // unhandled.
    if (!mDrag) return false;
    DragAndDrop::fFollow();
  } else if (vSignal == M::Signal_Drop) {
    if (!mDrag) return false;
    fDrop();
  } else if (vSignal == M::Signal_Repeat_Question && fOneTarget()) {
    mActivity.fPlay(mActivity.fPartClip().fGetChild("mcQuestion"), M::Signal_Repeat_Timer);
  } else {
    return false;
  }
  return true;
}

bool MatchDragPlayer::fClick(const Handle& vTarget) {
  // A hot spot clicks at its press; the press has started the drag already.
  return vTarget && cString::fPrefix(vTarget.element()->name()) == "hsOption";
}

void MatchDragPlayer::fPickUp(const Handle& vHotSpot) {
  mDrag = {};
  Scene::fShow(vHotSpot, false);
  // Hot spot and drag image are paired by key: pressing "hsOption_3" hides it and picks up
  // "mcDrag_3".
  mDrag = mActivity.fPartClip().fGetChild("mcDrag_" + Scene::fSuffix(vHotSpot));
  DragAndDrop::fPickUp(&mActivity, mDrag);
}

void MatchDragPlayer::fDrop() {
  // A drop ends in one of two ways. Either the state goes to Evaluate with mDrag still set,
  // because fJudge reads the item's key from it, or the item goes home and mDrag is cleared.
  DragAndDrop::fDrop(mDrag);
  const std::string k = Scene::fSuffix(mDrag);
  if (fOneTarget()) {
    const cSprite& target = container(mActivity.fPartClip().fGetChild("mcDrop"));
    const bool onTarget = DragAndDrop::fUnderPointer(target.fGetChild("mcHitArea"));
    // Drag4 judges every drop; off the target it is a wrong answer.
    if (onTarget || fType() == M::Type_Drag4) {
      // With one target mChoice is the key of the item dropped. It is left empty for a Drag4 drop
      // off the target, which fJudge then counts as wrong.
      mChoice = onTarget ? k : std::string();
      mActivity.pState(M::State_Evaluate);
      return;
    }
  } else if (Handle hit = DragAndDrop::fTargetUnderPointer(mActivity.fPartChildren("mcDrop_"))) {
    // Here mChoice is the key of the target hit, not of the item; the item is still known through
    // mDrag.
    mChoice = Scene::fSuffix(hit);
    mActivity.pState(M::State_Evaluate);
    return;
  }
  // No answer: the item goes home and no try is used. A prompt cut short by the drag is heard
  // again after the usual wait.
  const bool asking = mState == M::State_PlayQuestion;
  DragAndDrop::fReturnHome(mDrag, fHotSpot(k));
  mDrag = {};
  // The test for PlayQuestion has to come before this change of state, or the cut prompt would go
  // unnoticed and no repeat would be started.
  mActivity.pState(M::State_Idle);
  if (asking) mActivity.fStartRepeat();
}

PartPlayer::Judgement MatchDragPlayer::fJudge() {
  // The key is taken first because mDrag is cleared before the method returns.
  const std::string k = Scene::fSuffix(mDrag);
  const std::string& q = mActivity.fQuestion();
  Handle placed;
  bool right = false;
  if (fOneTarget()) {
    placed = fNamedAnswer();
    right = !mChoice.empty() && mChoice == Scene::fSuffix(placed);
  } else {
    // The item fits if the chosen target has a child for it: item 2 dropped on "mcDrop_a" needs
    // "mcCorrect_2" inside that target. Drag then also wants "a" to be the question, Drag2 wants
    // "2" to be the question, and Drag5 takes any target with such a child still hidden.
    placed = childOf(mActivity.fPartChild("mcDrop_" + mChoice), "mcCorrect_" + k);
    // An item already placed there cannot count twice.
    const bool open = placed && !Scene::fVisible(placed);
    if (fType() == M::Type_Drag)
      right = open && mChoice == q;
    else if (fType() == M::Type_Drag2)
      right = open && k == q;
    else
      right = open;
  }
  if (right) {
    // A placed item gives up its hot spot, so it cannot be picked up again.
    Scene::fShow(fHotSpot(k), false);
    Scene::fShow(placed, true);
  } else if (fType() != M::Type_Drag5) {
    // A wrong item can be dragged again from its hot spot. Drag5 is left out because fAsk shows
    // the hot spot when the question is put again.
    Scene::fShow(fHotSpot(k), true);
  }
  mDrag = {};
  return right ? Judgement::Right : Judgement::Wrong;
}

bool MatchDragPlayer::fFeedback(const std::string& vState) {
  if (vState == M::State_TryAgain)
    fTryAgain();
  else
    fCorrectOrWrong(vState);
  return true;
}

void MatchDragPlayer::fCorrectOrWrong(const std::string& vState) {
  const bool correct = vState == M::State_Correct;
  if (fOneTarget()) {
    mActivity.fShowPartChild("mcQuestion", false);
    mActivity.fShowPartChild("mcCorrect", correct);
    mActivity.fShowPartChild("mcWrong", !correct);
    mActivity.fShowPartChild("mcTryAgain", false);
    Handle clip = mActivity.fPartClip().fGetChild("mc" + vState);
    Scene::fShow(clip, true);
    mActivity.fPlay(clip);
    return;
  }
  const std::string& q = mActivity.fQuestion();
  // The clip is optional for these types. Without it a sound is named from part, state and
  // question: part 2, Wrong and question "a" give "Drag_2_Wrong_a.mp3".
  Handle clip = mActivity.fPartChild("mc" + vState + "_" + q);
  if (!clip) {
    // The feedback sounds of every drag type begin "Drag_".
    cSys::fStartSound(&mActivity, M::Signal_Done,
                      "Drag_" + std::to_string(mPartN) + "_" + vState + "_" + q + ".mp3");
    return;
  }
  mActivity.fShowPartChild("mcCorrect_" + q, correct);
  mActivity.fShowPartChild("mcWrong_" + q, !correct);
  mActivity.fShowPartChild("mcTryAgain_" + q, false);
  mActivity.fPlay(clip);
}

void MatchDragPlayer::fTryAgain() {
  if (fOneTarget()) {
    for (const auto& name : {"mcQuestion", "mcCorrect", "mcWrong"})
      mActivity.fShowPartChild(name, false);
    Handle clip = mActivity.fPartClip().fGetChild("mcTryAgain");
    Scene::fShow(clip, true);
    mActivity.fPlay(clip);
    return;
  }
  // Keyed by the target chosen, else by the question.
  for (const std::string& key : {mChoice, mActivity.fQuestion()}) {
    // A hint for the chosen target wins over one for the question: with target "b" chosen for
    // question "a", "mcTryAgain_b" is looked for before "mcTryAgain_a".
    if (Handle clip = mActivity.fPartChild("mcTryAgain_" + key)) {
      mActivity.fShowPartChild("mcCorrect_" + key, false);
      mActivity.fShowPartChild("mcWrong_" + key, false);
      Scene::fShow(clip, true);
      mActivity.fPlay(clip);
      return;
    }
  }
  const std::string own = "Drag_" + std::to_string(mPartN) + "_TryAgain_" + mChoice + ".mp3";
  // The part's own sound is used only if its symbol is found, such as "Drag_1_TryAgain_b.mp3" for
  // part 1 and target "b"; otherwise the common one plays.
  cSys::fStartSound(&mActivity, M::Signal_Done, cSys::fGetSymbol(own) ? own : "FB_TryAgain.mp3");
}

bool MatchDragPlayer::fDone() {
  if (mState == M::State_StartPart) {
    // Drag3 and Drag4 must reach the question's frame before they can ask, so they pass through
    // GoQuestion first.
    mActivity.pState(fOneTarget() ? M::State_GoQuestion : M::State_PlayQuestion);
  } else if (mState == M::State_Correct || mState == M::State_Wrong) {
    fAnswered(mState == M::State_Correct);
  } else if (mState == M::State_TryAgain) {
    // Drag3 and Drag4 stay on the question's frame.
    fHideFeedback();
    mActivity.pState(M::State_PlayQuestion);
  } else {
    return false;
  }
  return true;
}

void MatchDragPlayer::fAnswered(bool vRight) {
  fHideFeedback();
  if (!vRight) fShowAnswer();
  // With three questions, numbers 0 and 1 lead on to the next and number 2 ends the part. fSetUp
  // has refused an empty list, so size() - 1 does not wrap round.
  if (mQuestionN < static_cast<int>(mQuestionList.size()) - 1) {
    // The tries are counted per question, so the count starts again before the next one.
    mTryN = 0;
    ++mQuestionN;
    mActivity.pState(fOneTarget() ? M::State_GoQuestion : M::State_PlayQuestion);
    return;
  }
  // The last prompt was hidden for the feedback; Drag3 gets it back and Drag4 does not. After a
  // wrong answer fShowAnswer has done the same already.
  if (vRight && fOneTarget()) mActivity.fShowPartChild("mcQuestion", fType() == M::Type_Drag3);
  mActivity.fNextPart();
}

void MatchDragPlayer::fShowAnswer() {
  const std::string& q = mActivity.fQuestion();
  if (fOneTarget()) {
    mActivity.fShowPartChild("mcQuestion", fType() == M::Type_Drag3);
  } else if (fType() == M::Type_Drag) {
    Handle target = mActivity.fPartClip().fGetChild("mcDrop_" + q);
    // Only the first item still missing is revealed, because each item of a target is a question
    // of its own. If "mcCorrect_1" is visible and "mcCorrect_2" is not, the second is shown and
    // "hsOption_2" disappears; the break keeps any further items for their own questions.
    for (const auto& placed : container(target).fGetChildList(std::string("mcCorrect"))) {
      if (Scene::fVisible(placed)) continue;
      Scene::fShow(placed, true);
      Scene::fShow(fHotSpot(Scene::fSuffix(placed)), false);
      break;
    }
  } else {
    // The asked item on the first target that takes it, where it does not lie yet.
    Handle first;
    for (const auto& target : mActivity.fPartChildren("mcDrop_")) {
      Handle placed = childOf(target, "mcCorrect_" + q);
      if (!placed) continue;
      // This is the fallback: if the item lies on every target that takes it, the first of them is
      // shown again, which changes nothing.
      if (!first) first = placed;
      if (!Scene::fVisible(placed)) {
        first = placed;
        break;
      }
    }
    Scene::fShow(first, true);
    Scene::fShow(fHotSpot(q), false);
  }
}

void MatchDragPlayer::fHideFeedback() {
  for (const auto& prefix : {"mcCorrect", "mcWrong", "mcTryAgain"})
    Scene::fShowAll(mActivity.fPartChildren(prefix), false);
}
