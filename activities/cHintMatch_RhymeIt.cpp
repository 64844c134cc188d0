// The rhyme match's levels: set up, prompts, one option at a time on the holder, the drag onto a
// group's target, the judgement with its slot, the feedback, the review and the levels' stars.
#include "cHintMatch_RhymeIt.h"

#include <algorithm>

#include "DragAndDrop.h"
#include "Error.h"
#include "Scene.h"
#include "cArray.h"
#include "cDisplayObject.h"
#include "cMovieClip.h"
#include "cString.h"
#include "cTransit.h"

cHintMatch_RhymeIt::cHintMatch_RhymeIt(const ElementPtr& vElement) : cOvan_Main(vElement) {}

// The group is what follows the last underscore, so "ice_cream_1" gives "1". A key without an
// underscore gives an empty group.
std::string cHintMatch_RhymeIt::fGroupOf(const std::string& vKey) {
  const auto at = vKey.rfind('_');
  return at == std::string::npos ? std::string() : vKey.substr(at + 1);
}

// The other half of the split in fGroupOf: "ice_cream_1" gives "ice_cream", and a key without an
// underscore is returned whole. fShowAnswer finds an option's feedback clips by this name.
std::string cHintMatch_RhymeIt::fNameOf(const std::string& vKey) {
  const auto at = vKey.rfind('_');
  return at == std::string::npos ? vKey : vKey.substr(0, at);
}

// ---- states ----

void cHintMatch_RhymeIt::pState(const std::string& v) {
  // Each entry either starts something that later signals "Done" or moves on by itself. fDone then
  // picks the next state from the one current when the signal arrives.
  fStatePrologue(v);
  if (v == State_Start) {
    fStartEntry(ClassName);
  } else if (v == State_Init) {
    fInitLevels();
  } else if (v == State_GoLevel) {
    fGoLevel();
  } else if (v == State_StartLevel) {
    fStartLevel();
  } else if (v == State_PlayQuestion) {
    fPlayQuestion();
  } else if (v == State_ShowOption) {
    fShowOption();
  } else if (v == State_Evaluate) {
    fEvaluate();
  } else if (v == State_Correct || v == State_Wrong) {
    cSys::fStartSound(this, Signal_Done, v == State_Correct ? "FB_Correct.mp3" : "FB_Wrong.mp3");
  } else if (v == State_ShowAnswer) {
    fShowAnswer();
  } else if (v == State_EndLevel) {
    fEndLevel();
  } else if (v == State_Result) {
    int sum = 0;
    // Each level counts with the band of its final score, also when its bar is still filling.
    for (const auto& level : mLevelList) sum += fStarBand(level.vScore);
    // The mean is a whole-number division: bands of 2, 2 and 1 sum to 5, and 5 / 3 gives 1. The
    // test for an empty list prevents a division by zero.
    fResultEntryWithStars(mLevelList.empty() ? 0 : sum / static_cast<int>(mLevelList.size()), true);
  } else if (v == State_Repeat) {
    // A pending option repeat must not fire into the new round, so the timer ends before the base
    // class handles the state.
    cSys::fEndTimer();
    cOvan_Main::pState(v);
  } else {
    cOvan_Main::pState(v);
  }
}

void cHintMatch_RhymeIt::fInitLevels() {
  mMessages = fGetChild("mcMessages");
  for (const auto& prefix : {"mc", "pb"})
    for (const auto& child : fGetChildList(std::string(prefix))) Scene::fShow(child, false);
  mCompleted = false;
  ++xGeneration;
  xBarFills.clear();
  // One record per level clip, indexed by mLevelN. The clips must therefore be numbered from 0 up
  // to the count less one, as they are fetched by that number.
  mLevelList.assign(fGetChildList(std::string("mcLevel_")).size(), LevelRecord{});
  cSys::fDispatch(this, Signal_Done);
}

void cHintMatch_RhymeIt::fGoLevel() {
  cSys::fEndTimer();
  for (const auto& level : fGetChildList(std::string("mcLevel_"))) Scene::fShow(level, false);
  mLevel = fGetChild("mcLevel_" + std::to_string(mLevelN));
  fRestFeedback();
  // An enabled slot is a free one. fLayIntoSlot disables each slot it fills, so all of them are
  // opened again here, or a replayed level would find its slots taken.
  for (const auto& slot : fLevelChildren("mcHolder")) Scene::fEnable(slot, true);
  mQuestionList.clear();
  const auto prompts = fLevelChildren("mcQuestion").size();
  // The prompts are collected by number, not in child order, so that they play as 0, 1, 2. The
  // list is a queue of names which fDone empties from the front.
  for (std::size_t g = 0; g < prompts; ++g) {
    Handle prompt = fLevelChild("mcQuestion_" + std::to_string(g));
    Scene::fStopAtFirstFrame(prompt);
    mQuestionList.push_back(prompt.element()->name());
  }
  // The trailing underscore keeps "mcOptionHolder", the resting place, out of the list of options.
  mOptionList = fLevelChildren("mcOption_");
  for (const auto& option : mOptionList) {
    Scene::fStopAtFirstFrame(option);
    Scene::fShow(option, false);
    Scene::fEnable(option, true);
    if (auto* wrapper = option.as<cDisplayObject>())
      wrapper->pCursor(cSys::fGetDefinition(UI_CursorHand));
  }
  // The shuffled order stands for the whole level, because mOptionN is an index into this list.
  // Reordering it later could repeat or skip options.
  cArray::fRandomize(mOptionList);
  auto* board = fLevelChild("mcScoreboard").as<cMovieClip>();
  if (!board) throw Error("cHintMatch_RhymeIt.GoLevel mcScoreboard is not a timeline clip");
  board->fStop(1);
  board->fGetChild("mcScorebar").element()->setScaleX(0);
  mScore = 0;
  mDrag = nullptr;
  cSys::fDispatch(this, Signal_Done);
}

void cHintMatch_RhymeIt::fStartLevel() {
  const std::string label = "Level_" + std::to_string(mLevelN);
  auto* messages = mMessages.as<cMovieClip>();
  if (messages && messages->fHasLabel(label))
    fPlayMessage(label);
  else
    cSys::fDispatch(this, Signal_Done);
}

void cHintMatch_RhymeIt::fPlayQuestion() {
  pEnabled(false);
  // A level without prompts goes straight to its options.
  if (mQuestionList.empty()) {
    mOptionN = 0;
    pState(State_ShowOption);
    return;
  }
  // Only the front prompt plays. On "Done" fDone removes it and enters this state again until the
  // queue is empty, then turns to the options.
  fPlayVoiced(fLevelChild(mQuestionList.front()));
}

void cHintMatch_RhymeIt::fShowOption() {
  cSys::fEndTimer();
  fRestFeedback();
  // A level without options has nothing to place: its review follows at once.
  if (mOptionN < 0 || mOptionN >= static_cast<int>(mOptionList.size())) {
    fBuildReview();
    pState(State_EndLevel);
    return;
  }
  // This state is entered for a new option and again for each repeat, so the option is put back on
  // the holder every time. Input opens before the clip plays, which lets the child pick the option
  // up without waiting for it to end.
  Handle option = fCurrentOption();
  fToHolder(option);
  Scene::fShow(option, true);
  pEnabled(true);
  fPlayVoiced(option);
}

void cHintMatch_RhymeIt::fEvaluate() {
  cSys::fEndTimer();
  pEnabled(false);
  Handle option = fCurrentOption();
  const std::string group = fGroupOf(Scene::fSuffix(option));
  // The drop target's suffix must equal the option's group as text, so "1" and "01" would not
  // match.
  mCorrect = mChoice == group;
  if (mCorrect) {
    ++mScore;
    LevelRecord& level = mLevelList.at(static_cast<std::size_t>(mLevelN));
    // The score is the share of the level's options placed rightly: 3 of 4 gives 75, and the bar
    // below then grows to a scale of 0.75. A wrong answer adds nothing, as each option is judged
    // once.
    level.vScore = static_cast<double>(mScore) / static_cast<double>(mOptionList.size()) * 100;
    fLayIntoSlot(option, group);
    auto* bar =
        fLevelChild("mcScoreboard").as<cMovieClip>()->fGetChild("mcScorebar").as<cMovieClip>();
    if (!bar) throw Error("cHintMatch_RhymeIt.Evaluate mcScorebar is not a timeline clip");
    // A new fill of the bar replaces the one under way, and with it that one's "Bar_Scaled".
    std::erase_if(xBarFills, [&](const BarFill& f) { return f.level == mLevelN; });
    xBarFills.push_back({mLevelN, xGeneration});
    cSys::fStartTransit(this, Signal_Bar_Scaled, bar, "pScaleX", cTransit::fLinear, bar->pScaleX(),
                        level.vScore / 100, 1000);
  } else {
    // A wrong option goes back to the holder for the length of the wrong sound. fShowAnswer moves
    // it to its right slot afterwards.
    fToHolder(option);
  }
  mDrag = nullptr;
  cSys::fDispatch(this, Signal_Done);
}

void cHintMatch_RhymeIt::fShowAnswer() {
  Handle option = fCurrentOption();
  const std::string key = Scene::fSuffix(option);
  Scene::fShow(option, false);
  // A right option already got its slot in fEvaluate, and a second call would use up another one.
  // A wrong option is laid down here, before its position is read for the feedback clip, so that
  // the clip appears over the right slot.
  if (!mCorrect) fLayIntoSlot(option, fGroupOf(key));
  Handle clip = fLevelChild((mCorrect ? "mcCorrect_" : "mcWrong_") + fNameOf(key));
  if (auto* feedback = clip.as<cDisplayObject>())
    feedback->pPos(option.as<cDisplayObject>()->pPos());
  Scene::fShow(clip, true);
  fPlay(clip);
}

void cHintMatch_RhymeIt::fEndLevel() {
  pEnabled(false);
  // fBuildReview filled this queue. Its front clip plays here, and fDone removes it and re-enters
  // the state until nothing is left.
  if (mReviewList.empty()) {
    fNextLevel();
    return;
  }
  fPlayVoiced(mReviewList.front());
}

void cHintMatch_RhymeIt::fNextLevel() {
  // With three levels, 0 and 1 lead on to the next one and 2 leads to the result.
  if (mLevelN < static_cast<int>(mLevelList.size()) - 1) {
    ++mLevelN;
    pState(State_GoLevel);
  } else {
    pState(State_Result);
  }
}

// ---- "Done" ----

void cHintMatch_RhymeIt::fDone() {
  if (mState == State_Init) {
    mLevelN = 0;
    // Without a level there is no clip for fGoLevel to fetch, so the activity goes straight to its
    // result.
    if (mLevelList.empty())
      pState(State_Result);
    else
      pState(State_GoLevel);
  } else if (mState == State_GoLevel) {
    Scene::fShow(mLevel, true);
    pState(State_StartLevel);
  } else if (mState == State_StartLevel) {
    pState(State_PlayQuestion);
  } else if (mState == State_PlayQuestion) {
    if (!mQuestionList.empty()) {
      Scene::fStopAtFirstFrame(fLevelChild(mQuestionList.front()));
      mQuestionList.erase(mQuestionList.begin());
    }
    if (!mQuestionList.empty()) {
      pState(State_PlayQuestion);
    } else {
      mOptionN = 0;
      pState(State_ShowOption);
    }
  } else if (mState == State_ShowOption) {
    Scene::fStopAtFirstFrame(fCurrentOption());
    // An option picked up while it played is in the child's hand: no repeat may pull it back.
    if (!mDrag) cSys::fStartTimer(this, Signal_Repeat_Option, OptionRepeatMs);
    pState(State_Idle);
  } else if (mState == State_Evaluate) {
    pState(mCorrect ? State_Correct : State_Wrong);
  } else if (mState == State_Correct || mState == State_Wrong) {
    pState(State_ShowAnswer);
  } else if (mState == State_ShowAnswer) {
    fAfterAnswer();
  } else if (mState == State_EndLevel) {
    if (!mReviewList.empty()) {
      Scene::fStopAtFirstFrame(mReviewList.front());
      mReviewList.erase(mReviewList.begin());
    }
    if (!mReviewList.empty())
      pState(State_EndLevel);
    else
      fNextLevel();
  } else {
    cOvan_Main::fDone();
  }
}

void cHintMatch_RhymeIt::fAfterAnswer() {
  fRestFeedback();
  Handle option = fCurrentOption();
  Scene::fShow(option, true);
  // The placed option stays visible in its slot but is disabled, since its turn is over.
  Scene::fEnable(option, false);
  if (mOptionN < static_cast<int>(mOptionList.size()) - 1) {
    ++mOptionN;
    pState(State_ShowOption);
  } else {
    fBuildReview();
    pState(State_EndLevel);
  }
}

// ---- signals ----

bool cHintMatch_RhymeIt::fOnSignal(cObject* vTarget, const std::string& vSignal,
                                   const Value& vData) {
  if (vSignal == Signal_Done) {
    fDone();
  } else if (vSignal == Signal_Repeat_Option) {
    // The repeat counts only while the game waits with nothing in hand. In another state it would
    // break off the step under way.
    if (mState == State_Idle && !mDrag) pState(State_ShowOption);
  } else if (vSignal == Signal_Bar_Scaled) {
    fOnBarScaled();
  } else if (vSignal == Signal_MouseDown) {
    fOnMouseDown(vTarget);
  } else if (vSignal == Signal_Drag) {
    if (mDrag) DragAndDrop::fFollow();
  } else if (vSignal == Signal_Drop) {
    if (mDrag) fOnDrop();
  } else {
    return cOvan_Main::fOnSignal(vTarget, vSignal, vData);
  }
  return false;
}

void cHintMatch_RhymeIt::fOnMouseDown(cObject* vTarget) {
  if ((mState != State_Idle && mState != State_ShowOption) || !mLevel || mOptionList.empty())
    return;
  // The press may land on the option's own artwork: the option is the level's child above it.
  Handle option;
  // The climb ends at the level's direct child. A press outside the level runs up to the root and
  // leaves the option empty, so nothing is picked up.
  for (Element* e = vTarget ? Handle(vTarget).element().get() : nullptr; e; e = e->parent())
    if (e->parent() == mLevel.element().get()) {
      if (cString::fIsPrefix(e->name(), "mcOption")) option = fLevelChild(e->name());
      break;
    }
  // Only the option whose turn it is can be dragged. This also turns away "mcOptionHolder", which
  // passes the prefix test above, and options already lying in slots.
  if (!option || !(option == fCurrentOption())) return;
  cSys::fEndTimer();
  mDrag = option;
  auto* dragged = option.as<cDisplayObject>();
  const ElementPtr& element = option.element();
  Element* parent = element->parent();
  // Positions are relative to the parent, so the pointer is converted first. Taking off half the
  // size centres the option under it: a pointer at x 300 and a width of 80 give x 260.
  const Point pointer = parent->globalToLocal(cSys::pMousePos());
  dragged->pRotation(0);
  dragged->pPos({pointer.x - dragged->pW() / 2, pointer.y - dragged->pH() / 2});
  dragged->fRaiseToTop();
  DragAndDrop::fStart(this, option);
}

void cHintMatch_RhymeIt::fOnDrop() {
  DragAndDrop::fDrop();
  // The option may still be playing when it is dropped. It is ended before the state changes,
  // because fDone would take a late "Done" for the end of the next step.
  cSys::fEndPlayer();
  Scene::fStopAtFirstFrame(mDrag);
  if (Handle target = DragAndDrop::fTargetByBounds(fLevelChildren("mcDrop"))) {
    mChoice = Scene::fSuffix(target);
    pState(State_Evaluate);
    return;
  }
  // A drop that hits no target is not judged: the option returns to the holder, the repeat timer
  // starts afresh and the child may try again.
  fToHolder(mDrag);
  mDrag = nullptr;
  cSys::fStartTimer(this, Signal_Repeat_Option, OptionRepeatMs);
  pState(State_Idle);
}

void cHintMatch_RhymeIt::fOnBarScaled() {
  if (xBarFills.empty()) return;
  // The fills all last equally long, so they end in the order they began and the front entry is
  // the one that just finished. Its own level is used, not mLevelN, which may have moved on by
  // then.
  const BarFill fill = xBarFills.front();
  xBarFills.erase(xBarFills.begin());
  if (fill.generation != xGeneration) return;
  LevelRecord& level = mLevelList.at(static_cast<std::size_t>(fill.level));
  level.vStars = fStarBand(level.vScore);
  Handle board = fGetChild("mcLevel_" + std::to_string(fill.level))
                     .as<cMovieClip>()
                     ->fGetChild("mcScoreboard");
  // Frame 1 is the board without stars, as fGoLevel sets it, so 2 stars stop it at frame 3.
  if (auto* clip = board.as<cMovieClip>()) clip->fStop(level.vStars + 1);
}

// ---- the level's artwork ----

void cHintMatch_RhymeIt::fPlayVoiced(const Handle& vClip) {
  fPlay(vClip);
  // The sound's name joins level and clip, such as "Level_0_mcQuestion_1.mp3". A clip without such
  // a sound plays silently.
  const std::string voice =
      "Level_" + std::to_string(mLevelN) + "_" + vClip.element()->name() + ".mp3";
  if (cSys::fGetSymbol(voice)) cSys::fStartSound(this, "", voice);
}

Handle cHintMatch_RhymeIt::fCurrentOption() const {
  if (mOptionN < 0 || mOptionN >= static_cast<int>(mOptionList.size()))
    throw Error("cHintMatch_RhymeIt level " + std::to_string(mLevelN) + " has no option " +
                std::to_string(mOptionN));
  return mOptionList[static_cast<std::size_t>(mOptionN)];
}

Handle cHintMatch_RhymeIt::fLevelChild(const std::string& vName) const {
  auto* level = mLevel.as<cMovieClip>();
  if (!level) throw Error("cHintMatch_RhymeIt mcLevel_" + std::to_string(mLevelN) + " is no clip");
  return level->fGetChild(vName);
}

std::vector<Handle> cHintMatch_RhymeIt::fLevelChildren(const std::string& vPrefix) const {
  // A level that is no clip yields an empty list here, while fLevelChild throws, so a lookup by
  // prefix never fails for want of a level.
  auto* level = mLevel.as<cMovieClip>();
  return level ? level->fGetChildList(vPrefix) : std::vector<Handle>{};
}

int cHintMatch_RhymeIt::fSlotCount(const std::string& vGroup) const {
  // The trailing underscore keeps "mcHolder_10_0" out of group 1.
  return static_cast<int>(fLevelChildren("mcHolder_" + vGroup + "_").size());
}

bool cHintMatch_RhymeIt::fLayIntoSlot(const Handle& vOption, const std::string& vGroup) {
  const int slots = fSlotCount(vGroup);
  for (int j = 0; j < slots; ++j) {
    Handle slot = fLevelChild("mcHolder_" + vGroup + "_" + std::to_string(j));
    auto* holder = slot.as<cDisplayObject>();
    // Slots fill in the order of their numbers, and a disabled one is taken. When none is free,
    // the option is not moved and the result is false.
    if (!holder || !holder->pEnabled()) continue;
    auto* option = vOption.as<cDisplayObject>();
    option->pPos(holder->pPos());
    option->pRotation(0);
    option->pScaleX(1);
    option->pScaleY(1);
    holder->pEnabled(false);
    return true;
  }
  return false;
}

void cHintMatch_RhymeIt::fToHolder(const Handle& vOption) const {
  auto* holder = fLevelChild("mcOptionHolder").as<cDisplayObject>();
  auto* option = vOption.as<cDisplayObject>();
  if (!holder || !option) throw Error("cHintMatch_RhymeIt mcOptionHolder has no wrapper");
  option->pPos(holder->pPos());
  option->pRotation(holder->pRotation());
  option->pScaleX(HolderScale);
  option->pScaleY(HolderScale);
}

void cHintMatch_RhymeIt::fRestFeedback() const {
  for (const auto& prefix : {"mcCorrect", "mcWrong"}) Scene::fRest(fLevelChildren(prefix));
}

void cHintMatch_RhymeIt::fBuildReview() {
  mReviewList.clear();
  // The prompts are counted from the clips again, because mQuestionList has been emptied by
  // playing them.
  const auto groups = fLevelChildren("mcQuestion").size();
  for (std::size_t g = 0; g < groups; ++g) {
    const std::string group = std::to_string(g);
    mReviewList.push_back(fLevelChild("mcQuestion_" + group));
    const int slots = fSlotCount(group);
    for (int j = 0; j < slots; ++j) {
      auto* holder =
          fLevelChild("mcHolder_" + group + "_" + std::to_string(j)).as<cDisplayObject>();
      if (!holder) continue;
      const Point at = holder->pPos();
      // What lies in a slot is found by position. The exact comparison works because fLayIntoSlot
      // copies the slot's position to the option. An empty slot adds nothing, so the review runs
      // prompt 0, its options by slot, prompt 1 and so on.
      auto lying = std::find_if(mOptionList.begin(), mOptionList.end(), [&](const Handle& o) {
        auto* option = o.as<cDisplayObject>();
        return option && option->pX() == at.x && option->pY() == at.y;
      });
      if (lying != mOptionList.end()) mReviewList.push_back(*lying);
    }
  }
}
