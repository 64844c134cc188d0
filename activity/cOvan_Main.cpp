// The activity engine: the state machine over the parts, the question cycle, the in-activity
// menu, the score bars and stars, and the exchange of the result with the menu.
#include "cOvan_Main.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "Error.h"
#include "Scene.h"
#include "VideoPartPlayer.h"
#include "cButton.h"
#include "cOvan_VideoPlayer.h"
#include "cString.h"
#include "cTransit.h"

namespace {

// The fields each part type carries beside vMC and vType; the complete list of part types.
struct PartFields {
  // References to the static type names of cOvan_Main, which live for the whole program, so a row
  // stays valid without a copy of its own.
  const std::string& type;
  bool score = false;
  bool totalQuestions = false;
  bool subList = false;
  bool turn = false;
  bool progress = false;
  bool segmentList = false;
};

// The flags of a row are positional, in the order of PartFields: the row of CheckWithSub3 reads
// score, totalQuestions, no subList, turn. A new flag belongs at the end of PartFields, or the
// existing rows change their meaning.
const std::vector<PartFields>& partTypes() {
  using M = cOvan_Main;
  static const std::vector<PartFields> table{
      {M::Type_Video},
      {M::Type_Video2},
      {M::Type_Animation},
      {M::Type_Learn},
      {M::Type_LearnWithSub},
      {M::Type_Check, true},
      {M::Type_Check2, true},
      {M::Type_Check3, true},
      {M::Type_CheckWithSub, true, true, true},
      {M::Type_CheckWithSub2, true, true, true},
      {M::Type_CheckWithSub3, true, true, false, true},
      {M::Type_CheckMultiple, true, true, false, true},
      {M::Type_CheckWithCombo, true},
      {M::Type_CheckWithProgress, true, false, false, false, true},
      {M::Type_CheckNoLimit},
      {M::Type_CheckWithListen, true},
      {M::Type_YesNo, true},
      {M::Type_YesNo2, true},
      {M::Type_Memory, true},
      {M::Type_Record, false, false, false, false, false, true},
      {M::Type_Catch, true},
      {M::Type_CatchFree, true},
      {M::Type_Catch2, true},
      {M::Type_Drag, true},
      {M::Type_Drag2, true},
      {M::Type_Drag3, true},
      {M::Type_Drag4, true},
      {M::Type_Drag5, true},
  };
  return table;
}

bool isVideo(const std::string& vType) {
  return vType == cOvan_Main::Type_Video || vType == cOvan_Main::Type_Video2;
}

// The types that fGoPartEntry accepts without a registered player. LearnWithSub is not among them:
// it needs a player from the activity class.
bool isEngineType(const std::string& vType) {
  return isVideo(vType) || vType == cOvan_Main::Type_Animation || vType == cOvan_Main::Type_Learn;
}

// A part or question number as the artwork writes it: decimal digits and nothing else.
std::optional<int> wholeNumber(const std::string& vText) {
  int n = 0;
  auto [end, ec] = std::from_chars(vText.data(), vText.data() + vText.size(), n);
  // Text such as "12a" leaves the end pointer short of the last character, and a number too large
  // for int sets the error code; both give the empty result instead of a part of the number.
  if (ec != std::errc() || end != vText.data() + vText.size() || vText.empty()) return {};
  return n;
}

}  // namespace

cOvan_Main::cOvan_Main(const ElementPtr& vElement) : cModule(vElement) {
  // Registered here, so every activity class plays video parts without adding anything itself.
  fAddPlayer<VideoPartPlayer>({Type_Video, Type_Video2});
}

cOvan_Main::~cOvan_Main() = default;

// ---- part players ----

void cOvan_Main::fAddPlayer(const std::vector<std::string>& vTypes,
                            std::unique_ptr<PartPlayer> vPlayer) {
  for (const auto& type : vTypes) {
    // A misspelt type would otherwise sit in the map unnoticed, because Init accepts the same
    // table's types and no part could ever match it.
    if (std::none_of(partTypes().begin(), partTypes().end(),
                     [&](const PartFields& row) { return row.type == type; }))
      throw Error("cOvan_Main.fAddPlayer no part type \"" + type + "\"");
    // A later registration of the same type replaces the earlier one, so an activity class can put
    // its own player in place of the engine's. The earlier player stays in xPlayers until the
    // activity is destroyed.
    xPlayerOf[type] = vPlayer.get();
  }
  // The move hands over ownership but leaves the object where it is, so the plain pointers just
  // stored in xPlayerOf stay valid.
  xPlayers.push_back(std::move(vPlayer));
}

PartPlayer* cOvan_Main::fPlayer() const {
  // fPartType looks the part up with a range check that throws. This test makes fPlayer usable
  // before Init has filled the list, when it simply answers null.
  if (mPartN < 0 || mPartN >= static_cast<int>(mPartList.size())) return nullptr;
  auto it = xPlayerOf.find(fPartType());
  return it == xPlayerOf.end() ? nullptr : it->second;
}

std::vector<std::string> cOvan_Main::fPlayedScoredTypes() const {
  std::vector<std::string> types;
  for (const auto& [type, player] : xPlayerOf)
    if (fIsScoredType(type)) types.push_back(type);
  return types;
}

bool cOvan_Main::fIsScoredType(const std::string& vType) {
  for (const auto& row : partTypes())
    if (row.type == vType) return row.score;
  return false;
}

bool cOvan_Main::fPlayerEntry(const std::string& vState) {
  // Before Init has listed the parts, and for the states of the whole activity, there is no
  // part to play.
  if (vState == State_Start || vState == State_Init || vState == State_Repeat ||
      vState == State_Result || vState == State_Idle)
    return false;
  // The preamble runs before the player is looked up, because it rejects a bad mPartN and sets the
  // mPart that fSetUp works on. If no player takes the part, fGoPartEntry runs the same steps once
  // more, so each of them must tolerate being repeated.
  if (vState == State_GoPart) {
    fGoPartPreamble();
    PartPlayer* player = fPlayer();
    return player && player->fSetUp();
  }
  PartPlayer* player = fPlayer();
  if (!player) return false;
  if (vState == State_PlayQuestion) return player->fAsk();
  // Evaluate counts as taken even when the player has not decided, since fEvaluateEntry has
  // already closed the input and the engine has no entry of its own for this state.
  if (vState == State_Evaluate) {
    fEvaluateEntry(*player);
    return true;
  }
  if (vState == State_Correct || vState == State_Wrong || vState == State_TryAgain)
    return player->fFeedback(vState);
  return player->fEnter(vState);
}

void cOvan_Main::fEvaluateEntry(PartPlayer& vPlayer) {
  cSys::fEndTimer();
  pEnabled(false);
  const PartPlayer::Judgement judgement = vPlayer.fJudge();
  // An undecided answer costs no try and sends no "Done". The activity stays in Evaluate with
  // input closed until the player moves it on.
  if (judgement == PartPlayer::Judgement::Undecided) return;
  // Counted before "Done" goes out, because fDone chooses between TryAgain and Wrong by this
  // number: after the first wrong answer it is 1, after the second 2.
  ++mTryN;
  mCorrect = judgement == PartPlayer::Judgement::Right;
  // A type without a score (the unlimited find) has no bar to fill.
  if (mCorrect && fIsScoredType(fPartType())) fScoreRightAnswer(vPlayer.fQuestionCount());
  cSys::fDispatch(this, Signal_Done);
}

// ---- states ----

void cOvan_Main::fStatePrologue(const std::string& v) {
  mState = v;
  Scene::fShow(mMessages, false);
  // fDone judges a "Done" by mState alone. If the old state's clip or sound could still report its
  // end, that would be taken for the end of the state just entered.
  cSys::fEndPlayer();
  cSys::fEndSound();
}

void cOvan_Main::pState(const std::string& v) {
  fStatePrologue(v);
  // The player comes first, so a part type can replace any entry below except those that
  // fPlayerEntry keeps for the whole activity. A false answer means the engine's own entry still
  // has to run.
  if (fPlayerEntry(v)) return;
  if (v == State_Idle) {
    pEnabled(true);
  } else if (v == State_Init) {
    fInitEntry();
  } else if (v == State_GoPart) {
    fGoPartEntry();
  } else if (v == State_StartPart) {
    fStartPartEntry();
  } else if (v == State_PlayAnimation) {
    fPlayAnimationEntry();
  } else if (v == State_PlayQuestion) {
    fPlayQuestionEntry();
  } else if (v == State_Correct || v == State_Wrong) {
    fPlayFeedback(v, true);
  } else if (v == State_TryAgain) {
    fPlayTryAgain(true);
  } else if (v == State_Repeat) {
    fRepeatEntry();
  } else if (v == State_VideoError) {
    // Input comes back with the error shown, so that the child can leave through the menu.
    cSys::fSetMessage(Message_VideoError, -1);
    pEnabled(true);
  }
  // Start, GoQuestion, Evaluate, ShowAnswer, PlayVideo and Result have their entries in the
  // activity classes and part players.
}

void cOvan_Main::fInitEntry() {
  mMessages = fGetChild("mcMessages");
  // This also hides mcMessages and the part clips themselves; GoPart and the message steps show
  // them again one at a time.
  for (const auto& child : fGetChildList(std::string("mc"))) Scene::fShow(child, false);
  // Of the buttons, only those the engine shows later start hidden: part buttons and
  // "pbNextActivity" stay as the artwork placed them.
  for (const auto& name : {"pbSkip", "pbRepeat", "pbQuit"})
    Scene::fShow(fGetChild(name, false), false);
  mCompleted = false;
  mPartList.clear();
  ++xGeneration;
  // The count limits the numbers searched below. Parts numbered 0, 1 and 3 give a count of 3,
  // number 2 is not found and Init throws. Two parts sharing a number fail in the same way,
  // because the highest number expected is then missing.
  const auto count = fGetChildList(std::string("mcPart_")).size();
  for (std::size_t i = 0; i < count; ++i) {
    // The closing underscore keeps the numbers apart: "mcPart_1_" does not match
    // "mcPart_10_Check".
    const std::string head = "mcPart_" + std::to_string(i) + "_";
    auto found = fGetChildList(head);
    if (found.empty())
      throw Error("cOvan_Main.Init " + pName() + " has no part " + head +
                  "<Type>: the parts are numbered from 0 without gaps");
    // What follows the head is the type: "mcPart_2_Drag3" with the head "mcPart_2_" leaves
    // "Drag3".
    const std::string& name = found.front().element()->name();
    mPartList.push_back(fNewPartRecord(found.front(), name.substr(head.size())));
    Scene::fShow(found.front(), false);
  }
  cSys::fDispatch(this, Signal_Done);
}

cOvan_Main::PartRecord cOvan_Main::fNewPartRecord(const Handle& vClip,
                                                  const std::string& vType) const {
  for (const auto& row : partTypes()) {
    if (row.type != vType) continue;
    // Tested once here, because fSetStars later uses the part as a timeline clip without asking
    // again.
    if (!vClip.as<cMovieClip>())
      throw Error("cOvan_Main.Init " + vClip.element()->name() + " is not a timeline clip");
    PartRecord r;
    r.vMC = vClip;
    r.vType = vType;
    // Zero and empty differ in these records: a zero says that the type carries the field and
    // nothing has been earned yet, an empty field that the type does not have it.
    if (row.score) r.vScore = 0, r.vStars = 0;
    if (row.totalQuestions) r.vTotalQuestions = 0;
    if (row.subList) r.vSubList.emplace();
    if (row.turn) r.vTurn = 0;
    if (row.progress) r.vProgress = 0;
    if (row.segmentList) r.vSegmentList.emplace();
    return r;
  }
  throw Error("cOvan_Main.Init " + vClip.element()->name() + ": no part type \"" + vType + "\"");
}

void cOvan_Main::fGoPartPreamble() {
  cSys::fEndTimer();
  Scene::fShow(fGetChild("pbSkip", false), false);
  if (mPartN < 0 || mPartN >= static_cast<int>(mPartList.size()))
    throw Error("cOvan_Main.GoPart " + pName() + " has no part " + std::to_string(mPartN));
  // mPartN already names the part about to start, so its own fills are dropped while those of
  // other parts are finished. Its score board can then be reset without an old fill moving the bar
  // again.
  fSettleBarFills();
  // No video outlives its part, whichever part comes next.
  fDropVideo();
  for (std::size_t i = 0; i < mPartList.size(); ++i)
    Scene::fShow(mPartList[i].vMC, static_cast<int>(i) == mPartN);
  // From here on fPartClip and the helpers built on it work on the new part; set-up code must not
  // use them earlier.
  mPart = mPartList[static_cast<std::size_t>(mPartN)].vMC;
}

// Reached only when no player has taken GoPart: for the engine's own types, and for types that
// this class has no player for.
void cOvan_Main::fGoPartEntry() {
  fGoPartPreamble();
  const std::string& type = fPartType();
  if (type == Type_Animation) {
    mAnimation = fPartClip().fGetChild("mcAnimation");
    Scene::fStopAtFirstFrame(mAnimation);
  } else if (type == Type_Learn) {
    fResetLearnPage();
    fShowPartChild("mcStart", false);
  } else if (!isEngineType(type)) {
    // A type that this class does not play: in a course that is faulty artwork; an author who
    // tries the module alone is told, and can still leave through the menu or a part button.
    const std::string why =
        mPart.element()->name() + ": this program cannot play parts of the type " + type;
    if (mMainModule) throw Error("cOvan_Main.GoPart " + pFileName() + " " + why);
    cSys::fSetMessage("ERROR - " + why + " yet.", -1);
    // No "Done" follows on this path. A "Done" in GoPart would lead to StartPart and so into a
    // part that cannot be played.
    pState(State_Idle);
    return;
  }
  cSys::fDispatch(this, Signal_Done);
}

// The rest position of a Learn page: every animation rewound with only the "Base" one visible, and
// every option visible and unselected. It serves both when the part starts and when an animation
// has ended.
void cOvan_Main::fResetLearnPage() {
  for (const auto& animation : fPartClip().fGetChildList(std::string("mcAnimation"))) {
    Scene::fStopAtFirstFrame(animation);
    Scene::fShow(animation, Scene::fSuffix(animation) == "Base");
  }
  for (const auto& option : fPartClip().fGetChildList(std::string("rbOption"))) {
    Scene::fSelect(option, false);
    Scene::fShow(option, true);
  }
}

void cOvan_Main::fStartPartEntry() {
  // The part's introduction: the message clip's "Start_<n>", else the part's own "mcStart".
  const std::string label = "Start_" + std::to_string(mPartN);
  if (fMessagesClip().fHasLabel(label)) {
    // First pass: the message clip stands elsewhere, so it is sent to the label and the entry
    // ends. "Delay" then makes fOnSignal enter the same state again, and on the second pass this
    // test fails and the message plays.
    if (!fAtLabel(label)) {
      Scene::fShow(mMessages, false);
      cSys::fStartPlayer(this, Signal_Delay, mMessages.element(), label);
      return;
    }
    pEnabled(false);
    Scene::fShow(mMessages, true);
    fPlay(fMessagesClip().fGetChild("mcMessage"));
  } else if (Handle start = fPartChild("mcStart")) {
    pEnabled(false);
    // An introduction inside its part is seen only with the part, also one that waits hidden.
    Scene::fShow(mPart, true);
    Scene::fShow(start, true);
    fPlay(start);
  } else {
    // A part without any introduction goes straight on, so the step to the next state stays in
    // fDone for all cases.
    cSys::fDispatch(this, Signal_Done);
  }
}

void cOvan_Main::fPlayAnimationEntry() {
  if (fPartType() == Type_Animation) {
    Scene::fShow(fGetChild("pbSkip"), true);
    Scene::fShow(mAnimation, true);
    pEnabled(true);
  } else {
    // On a Learn page the option of the playing animation is hidden and the others stay visible.
    // Options and animations are paired by the suffix of their names, as rbOption_2 with
    // mcAnimation_2.
    const std::string playing = Scene::fSuffix(mAnimation);
    for (const auto& option : fPartClip().fGetChildList(std::string("rbOption"))) {
      Scene::fSelect(option, false);
      Scene::fShow(option, Scene::fSuffix(option) != playing);
    }
    for (const auto& animation : fPartClip().fGetChildList(std::string("mcAnimation"))) {
      // The chosen animation is rewound as well, so a Learn animation starts from its beginning.
      // Only an Animation part, which skips this branch, resumes in the middle.
      Scene::fStopAtFirstFrame(animation);
      Scene::fShow(animation, animation == mAnimation);
    }
  }
  // A paused animation plays on from where it stopped.
  const ElementPtr& clip = mAnimation.element();
  cSys::fStartPlayer(this, Signal_Done, clip, clip->currentFrame(), clip->totalFrames(), true);
}

void cOvan_Main::fPlayQuestionEntry() {
  // The state prologue leaves timers running. A repeat still waiting from before would otherwise
  // go off while the question is being asked.
  cSys::fEndTimer();
  pEnabled(true);
  fPlayQuestion(Signal_Done);
}

// For part 2 of type Check and question "4" the clip is mcQuestion_4 and the sound
// Check_2_Question_4.mp3. With both, the sound answers vSignal; with one of them, that one does.
// The caller's signal decides what follows: "Done" advances the state, "Repeat_Timer" only
// restarts the wait.
void cOvan_Main::fPlayQuestion(const std::string& vSignal) {
  const std::string& q = fQuestion();
  const std::string sound = fSoundPrefix() + "Question_" + q + ".mp3";
  Handle clip = fPartChild("mcQuestion_" + q);
  if (!clip) {
    cSys::fStartSound(this, vSignal, sound);
    return;
  }
  Scene::fShow(clip, true);
  // A clip that only shows the question's words may be shorter than the spoken question: the
  // question ends when its words have been said.
  if (cSys::fGetSymbol(sound)) {
    fPlay(clip, "");
    cSys::fStartSound(this, vSignal, sound);
  } else {
    fPlay(clip, vSignal);
  }
}

// Keyed by the question and not by mChoice, so after a wrong answer the feedback belongs to the
// option that was asked for. With sound only, the method returns early and leaves the picture as
// it is.
void cOvan_Main::fPlayFeedback(const std::string& vState, bool vHideOption) {
  const std::string& q = fQuestion();
  Handle clip = fPartChild("mc" + vState + "_" + q);
  if (!clip) {
    cSys::fStartSound(this, Signal_Done, fSoundPrefix() + vState + "_" + q + ".mp3");
    return;
  }
  if (vHideOption) fShowPartChild("rbOption_" + q, false);
  // These calls leave just one picture for the question. With Wrong and question "3", mcWrong_3 is
  // shown while mcCorrect_3, mcTryAgain_3 and mcQuestion_3 are hidden.
  fShowPartChild("mcCorrect_" + q, vState == State_Correct);
  fShowPartChild("mcWrong_" + q, vState == State_Wrong);
  fShowPartChild("mcTryAgain_" + q, false);
  fShowPartChild("mcQuestion_" + q, false);
  fPlay(clip);
}

void cOvan_Main::fPlayTryAgain(bool vHideOption) {
  const std::string& c = mChoice;
  Handle clip = fPartChild("mcTryAgain_" + c);
  if (!clip) {
    const std::string own = fSoundPrefix() + "TryAgain_" + c + ".mp3";
    // The part's own sound for the chosen option wins; without one, the general try-again sound is
    // played.
    cSys::fStartSound(this, Signal_Done, cSys::fGetSymbol(own) ? own : "FB_TryAgain.mp3");
    return;
  }
  if (vHideOption) fShowPartChild("rbOption_" + c, false);
  fShowPartChild("mcCorrect_" + c, false);
  fShowPartChild("mcWrong_" + c, false);
  Scene::fShow(clip, true);
  // The question clip is keyed by the question, unlike the lines above, which are keyed by the
  // choice.
  fShowPartChild("mcQuestion_" + fQuestion(), false);
  fPlay(clip);
}

void cOvan_Main::fRepeatEntry() {
  mCompleted = false;
  fShowMenuButtons(false);
  Scene::fSelect(fGetChild("cbMenu"), false);
  // A video, playing or still loading, is stopped first; its "Done" goes on.
  if (mVideo) {
    mVideo->fStopVideo();
    return;
  }
  cSys::fDispatch(this, Signal_Done);
}

void cOvan_Main::fDropVideo() {
  if (!mVideo) return;
  cOvan_VideoPlayer* video = mVideo;
  // Cleared before the player is stopped, so that whatever runs during the stop finds no current
  // video. The local pointer is used for the rest and must not be kept after the removal below.
  mVideo = nullptr;
  video->fStopVideo();
  // Taken out of the tree, the player's wrapper is destroyed and its stream's reader joined.
  if (Element* parent = video->pPeer()->parent()) parent->removeChild(video->pPeer().get());
}

void cOvan_Main::fStartEntry(const std::string& vClass, const std::string& vAnswer) {
  const std::string file = pFileName();
  const std::string folder = pFolder();
  const auto dot = file.rfind('.');
  // A file name without a dot is compared whole, since substr then receives npos. With a menu
  // present the names do not matter: the menu has already chosen the file.
  if (mMainModule || file.substr(0, dot) == folder) {
    cSys::fDispatch(this, vAnswer);
    return;
  }
  // Module names are relative to the course folder, and the runtime adds the extension.
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path course = fs::weakly_canonical(cSys::fGetSetting("course"), ec);
  fs::path here = fs::weakly_canonical(fs::path(pPath()), ec);
  fs::path relative = here.lexically_relative(course);
  // With a pPath() of unit1/Act1 below the course and the folder name Act1, this gives
  // unit1/Act1/Act1. If the module lies in the course folder itself, or no relative path can be
  // formed, the folder name stands alone.
  std::string name = (relative.empty() || relative == ".") ? folder : (relative / folder).string();
  cSys::fStartModule(vClass, name, StartAs_Goto, nullptr, vAnswer);
}

void cOvan_Main::fNextPart() {
  // mPartN stops at the last part instead of passing it: with three parts it stays 2 on the way to
  // Result. fPlayer therefore still finds that part's player, and fOnSignal has to shut it out by
  // the state.
  if (mPartN < static_cast<int>(mPartList.size()) - 1) {
    ++mPartN;
    pState(State_GoPart);
  } else {
    pState(State_Result);
  }
}

// Call this from a state's entry. When the clip has to move first, nothing is played now; the
// whole entry runs again after "Delay" and must call this method a second time, so what it does
// before the call happens twice.
void cOvan_Main::fPlayMessage(const std::string& vLabel) {
  if (!fAtLabel(vLabel)) {
    Scene::fShow(mMessages, false);
    cSys::fStartPlayer(this, Signal_Delay, mMessages.element(), vLabel);
    return;
  }
  Scene::fShow(mMessages, true);
  Handle message = fMessagesClip().fGetChild("mcMessage");
  Scene::fShow(message, true);
  fPlay(message);
}

// ---- "Done" ----

void cOvan_Main::fDone() {
  // The player may take the "Done" of any state; the table below holds the defaults for what it
  // declines.
  if (PartPlayer* player = fPlayer(); player && player->fDone()) return;
  if (mState == State_Start) {
    pState(State_Idle);
  } else if (mState == State_Init) {
    mPartN = 0;
    pState(State_GoPart);
  } else if (mState == State_GoPart) {
    pState(State_StartPart);
  } else if (mState == State_StartPart) {
    if (fPartType() == Type_Animation) {
      pState(State_PlayAnimation);
    } else {
      fShowPartChild("mcStart", false);
      pState(State_Idle);
    }
  } else if (mState == State_PlayAnimation) {
    fAnimationEnded();
  } else if (mState == State_GoQuestion) {
    pState(State_PlayQuestion);
  } else if (mState == State_PlayQuestion) {
    // The wait begins when the question has been heard. The change to Idle does not disturb it,
    // because neither the prologue nor the Idle entry ends timers.
    fStartRepeat();
    pState(State_Idle);
  } else if (mState == State_Evaluate) {
    // A right answer wins whatever the number of tries. A first wrong answer has mTryN at 1 and
    // gives TryAgain, a second has 2 and gives Wrong.
    pState(mCorrect ? State_Correct : mTryN < 2 ? State_TryAgain : State_Wrong);
  } else if (mState == State_Repeat) {
    fDropVideo();
    pState(State_Init);
  } else if (mState == State_Result) {
    // The end of the result message changes no state: the activity remains in Result, with the
    // menu closed and input open again for the engine's buttons.
    Scene::fSelect(fGetChild("cbMenu"), false);
    fShowMenuButtons(false);
    pEnabled(true);
  } else {
    pState(State_Idle);
  }
}

// ---- signals ----

bool cOvan_Main::fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  // Once the result is in, the part's answers are no longer taken: only the engine's own
  // buttons answer.
  if (mState != State_Result && vSignal != Signal_Done) {
    // The player is asked before the engine, so a part can claim any click or signal. "Done" is
    // left out here because fDone offers it to the player itself.
    if (PartPlayer* player = fPlayer()) {
      const bool taken = vSignal == Signal_Click ? player->fClick(Handle(vTarget))
                                                 : player->fSignal(vTarget, vSignal, vData);
      if (taken) return false;
    }
  }
  if (vSignal == Signal_Done) {
    // Readable by the player and the activity class only while this "Done" is handled, and cleared
    // afterwards so that the next one cannot see old data.
    mDoneData = vData;
    fDone();
    mDoneData = {};
  } else if (vSignal == Signal_Repeat_Question) {
    // The repeat runs beside the state machine: the question plays without a change of mState, and
    // its end comes back as "Repeat_Timer", which starts the next wait.
    fPlayQuestion(Signal_Repeat_Timer);
  } else if (vSignal == Signal_Repeat_Timer) {
    fStartRepeat();
  } else if (vSignal == Signal_Bar_Scaled) {
    fOnBarScaled();
  } else if (vSignal == Signal_Error_Terminate) {
    fLeave({});
  } else if (vSignal == Signal_Play_Result) {
    Scene::fShow(mMessages, true);
    fPlayResultMessage();
  } else if (vSignal == Signal_Delay) {
    // Enters the current state once more, now that the message clip has reached its label.
    pState(mState);
  } else if (vSignal == Signal_Start) {
    fOnStart(vData);
  } else if (vSignal == Signal_Ready) {
    if (mMainModule) cSys::fDispatch(mMainModule, Signal_Module_Ready, Value(this));
    pState(State_Init);
  } else if (vSignal == Signal_End || vSignal == Signal_MouseOver || vSignal == Signal_MouseOut ||
             vSignal == Signal_MouseDown || vSignal == Signal_MouseUp) {
    // Nothing more: these stop here.
  } else if (vSignal == Signal_Click) {
    return fOnClick(vTarget);
  } else {
    return cModule::fOnSignal(vTarget, vSignal, vData);
  }
  return false;
}

void cOvan_Main::fOnStart(const Value& vData) {
  // An object in the data is the menu that started this module. Its presence also decides later
  // whether an unplayable part is an error and who starts the result message. Without it the
  // module runs alone and takes its folder's name as its id.
  if (cObject* menu = vData.asObject()) {
    mMainModule = menu;
    const std::string file = pFileName();
    mActID = file.substr(0, file.find('.'));
  } else {
    mActID = pFolder();
  }
  pState(State_Start);
}

bool cOvan_Main::fOnClick(cObject* vTarget) {
  Handle target(vTarget);
  const std::string name = target ? target.element()->name() : std::string();
  if (fInAnimation(target)) {
    // A click on the scene pauses or resumes it. Idle's prologue ends the player and leaves the
    // clip at its frame, from which PlayAnimation goes on. This is tested before the names, so a
    // click on anything inside the animation does the same.
    pState(mState == State_Idle ? State_PlayAnimation : State_Idle);
  } else if (name == "pbQuestion") {
    fAskAgain();
  } else if (name == "pbRepeat") {
    pState(State_Repeat);
  } else if (name == "pbSkip") {
    // A paused scene is skipped as a playing one is.
    if (mState == State_PlayAnimation)
      cSys::fDispatch(this, Signal_Done);
    else if (mState == State_Idle && fInAnimation(mAnimation))
      fAnimationEnded();
  } else if (name == "pbNextActivity") {
    // Without a record of this run there is nothing to go on from; the child just leaves.
    if (mResult) mResult->vNext = true;
    fLeave(mResult ? Value(mResult->fToJson()) : Value());
  } else if (name == "pbQuit") {
    fLeave(mResult ? Value(mResult->fToJson()) : Value());
  } else if (name == "cbMenu") {
    auto* menu = target.as<cButton>();
    fShowMenuButtons(menu && menu->pSelected());
  } else if (cString::fPrefix(name) == "pbPart") {
    auto n = wholeNumber(cString::fSuffix(name));
    if (!n) throw Error("cOvan_Main.Click " + name + ": the part number is not a whole number");
    // The number is checked before it is taken, so that the engine never stands past its parts.
    if (*n >= static_cast<int>(mPartList.size()))
      throw Error("cOvan_Main.Click " + name + ": " + pFileName() + " has no part " +
                  std::to_string(*n));
    // The jump works from any state, because GoPart ends the timers, settles the bars and drops
    // the video of the part being left.
    mPartN = *n;
    pState(State_GoPart);
  } else {
    return cModule::fOnSignal(vTarget, Signal_Click, {});
  }
  return false;
}

void cOvan_Main::fAskAgain() {
  const bool asking = (mState == State_Idle || mState == State_PlayQuestion) && mPart &&
                      fPlayer() && mQuestionN >= 0 &&
                      mQuestionN < static_cast<int>(mQuestionList.size());
  if (!asking) return;
  // The child's own request stands for the 30-second repeat: its end starts the wait afresh.
  cSys::fEndTimer(this, Signal_Repeat_Question);
  // Going through Idle silences the question still playing, so that it is not heard twice.
  if (mState == State_PlayQuestion) pState(State_Idle);
  // Sent through fOnSignal and not played directly, so that a player which answers the repeat
  // itself gets this request too.
  fOnSignal(this, Signal_Repeat_Question, {});
}

bool cOvan_Main::fInAnimation(const Handle& vTarget) const {
  // The test for an empty list must precede fPartType, which throws when there is no current part.
  if (!vTarget || !mAnimation || mPartList.empty() || fPartType() != Type_Animation) return false;
  const ElementPtr& animation = mAnimation.element();
  return vTarget.element() == animation || animation->contains(vTarget.element().get());
}

// Called for the end of a playing animation and for skipping a paused one. The paused case cannot
// use "Done", since fDone in Idle would only enter Idle again.
void cOvan_Main::fAnimationEnded() {
  if (mAnimation) {
    Scene::fStopAtFirstFrame(mAnimation);
    Scene::fShow(mAnimation, false);
    mAnimation = nullptr;
  }
  if (fPartType() == Type_Animation) {
    fNextPart();
  } else {
    if (fPartType() == Type_Learn) fResetLearnPage();
    pState(State_Idle);
  }
}

void cOvan_Main::fLearnOptionClick(const std::string& vOption) {
  if (mAnimation) {
    Scene::fStopAtFirstFrame(mAnimation);
    Scene::fShow(mAnimation, false);
    mAnimation = nullptr;
  }
  fShowPartChild("rbOption_" + vOption, false);
  // Set before the state changes, because the PlayAnimation entry reads mAnimation to decide which
  // animation to show and which option to hide.
  mAnimation = fPartClip().fGetChild("mcAnimation_" + vOption);
  pState(State_PlayAnimation);
}

void cOvan_Main::fLeave(const Value& vData) {
  // A video, playing or still loading, stops before the module ends.
  if (mVideo) mVideo->fStopVideo();
  cSys::fEndPlayer();
  cSys::fEndSound();
  cSys::fEndTimer();
  fStopAllMC(mPeer);
  // The module ends here and its wrappers with it: nothing may touch this object afterwards.
  cSys::fEndModule(vData);
}

void cOvan_Main::fShowMenuButtons(bool vVisible) {
  Scene::fShow(fGetChild("pbRepeat"), vVisible);
  Scene::fShow(fGetChild("pbQuit"), vVisible);
}

// ---- scoring and the result ----

int cOvan_Main::fStarBand(double vScore) {
  // A score that is no number (no questions were asked) must not fall through to three stars.
  if (!(vScore >= 30)) return 0;
  // Each limit belongs to the higher band: 59.9 earns one star and 60 two, 89.9 two and 90 three.
  if (vScore < 60) return 1;
  if (vScore < 90) return 2;
  return 3;
}

void cOvan_Main::fScoreRightAnswer(std::size_t vCount) {
  ++mScore;
  PartRecord& part = fCurrentPart();
  // A part without questions has no score to raise; a score never passes 100.
  const double score = vCount == 0 ? 0 : static_cast<double>(mScore) / static_cast<double>(vCount);
  // With 3 right answers out of 4 the score is 75. The bar then grows to a scale of 0.75, and the
  // stars set when it arrives are 2.
  part.vScore = std::min(score, 1.0) * 100;
  Handle bar = fPartClip().fGetChild("mcScoreboard").as<cMovieClip>()->fGetChild("mcScorebar");
  auto* barClip = bar.as<cMovieClip>();
  if (!barClip) throw Error("cOvan_Main.Evaluate mcScorebar is not a timeline clip");
  // A new fill of the same bar replaces the one under way, and with it its "Bar_Scaled".
  std::erase_if(xBarFills, [&](const BarFill& f) { return f.bar == bar; });
  // "Bar_Scaled" does not tell which bar has arrived, so this list remembers it. The order of the
  // entries must stay the order in which the transitions were started.
  xBarFills.push_back({bar, barClip, xGeneration, mPartN, *part.vScore});
  cSys::fStartTransit(this, Signal_Bar_Scaled, barClip, "pScaleX", cTransit::fLinear,
                      barClip->pScaleX(), *part.vScore / 100, 1000);
}

void cOvan_Main::fOnBarScaled() {
  // A fill whose bar has lost its wrapper will not report its end. Left in the list, it would be
  // taken for the next bar that does.
  std::erase_if(xBarFills, [](const BarFill& f) { return f.bar.wrapper() != f.wrapper; });
  if (xBarFills.empty()) return;
  BarFill fill = xBarFills.front();
  xBarFills.erase(xBarFills.begin());
  // A fill of an earlier run is used up without effect; its part number would otherwise put stars
  // on a record of the new run.
  if (fill.generation != xGeneration) return;
  fSetStars(fill.part);
}

void cOvan_Main::fSetStars(int vPart) {
  PartRecord& part = mPartList[static_cast<std::size_t>(vPart)];
  part.vStars = fStarBand(part.vScore.value_or(0));
  auto* board = part.vMC.as<cMovieClip>()->fGetChild("mcScoreboard").as<cMovieClip>();
  // The board's frames count from 1, so frame 1 shows no star and frame 4 shows three.
  board->fStop(*part.vStars + 1);
}

void cOvan_Main::fSettleBarFills() {
  if (xBarFills.empty()) return;
  // The transitions end before the list is emptied; a late "Bar_Scaled" would have no entry to
  // belong to.
  cSys::fEndTransit(this, Signal_Bar_Scaled);
  for (const BarFill& fill : xBarFills) {
    auto* bar = fill.bar.as<cMovieClip>();
    // Skips a fill of an earlier run, one of the part now starting, and one whose bar has been
    // replaced. The rest jump to the scale and stars they were heading for.
    if (fill.generation != xGeneration || fill.part == mPartN || bar != fill.wrapper) continue;
    bar->pScaleX(fill.score / 100);
    fSetStars(fill.part);
  }
  xBarFills.clear();
}

int cOvan_Main::fActivityStars(const std::vector<std::string>& vCountedTypes) const {
  int sum = 0, counted = 0;
  for (const auto& part : mPartList) {
    if (std::find(vCountedTypes.begin(), vCountedTypes.end(), part.vType) == vCountedTypes.end())
      continue;
    // Taken from the score and not from vStars, which is set only when the bar has finished
    // growing and may lag behind the last answer.
    sum += fStarBand(part.vScore.value_or(0));
    ++counted;
  }
  // An activity without a counted part has no mean; it earns no stars.
  return counted == 0 ? 0 : sum / counted;
}

void cOvan_Main::fResultEntry(const std::vector<std::string>& vCountedTypes, bool vHasScore) {
  fResultEntryWithStars(vHasScore ? fActivityStars(vCountedTypes) : 0, vHasScore);
}

void cOvan_Main::fResultEntry(int vStars) {
  fResultEntryWithStars(vStars, true);
}

void cOvan_Main::fResultEntryWithStars(int vStars, bool vHasScore) {
  mCompleted = true;
  pEnabled(false);
  // A scene that was the last part leaves no skip button on the result.
  Scene::fShow(fGetChild("pbSkip", false), false);
  const int stars = vHasScore ? vStars : 0;
  // When the message clip must first move to its label, this entry runs twice and the record is
  // built anew with a later time stamp. The menu receives only the one from the second pass.
  mResult = ResultRecord{mActID, vHasScore ? 1 : 0, 0, stars, fGetTimeStamp(), false};
  const std::string label = vHasScore ? "Result_" + std::to_string(stars) : "Result";
  if (!fAtLabel(label)) {
    Scene::fShow(mMessages, false);
    cSys::fStartPlayer(this, Signal_Delay, mMessages.element(), label);
    return;
  }
  // The message is hidden before its clip appears, because with a menu it has to wait for
  // "Play_Result". Alone, the module plays it at once.
  Scene::fShow(fMessagesClip().fGetChild("mcMessage", false), false);
  Scene::fShow(mMessages, true);
  if (mMainModule)
    cSys::fDispatch(mMainModule, Signal_Update_Result, Value(mResult->fToJson()));
  else
    fPlayResultMessage();
}

void cOvan_Main::fPlayResultMessage() {
  Handle message = fMessagesClip().fGetChild("mcMessage");
  Scene::fShow(message, true);
  fPlay(message);
}

// ---- time and clips ----

std::string cOvan_Main::fGetTimeStamp() {
  return fFormatTimeStamp(std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()));
}

std::string cOvan_Main::fFormatTimeStamp(std::time_t vTime) {
  std::tm utc{};
  gmtime_r(&vTime, &utc);
  char text[80];
  // The calendar fields count years from 1900 and months from 0, hence the two corrections: time 0
  // becomes 1970-01-01 00:00:00.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return text;
}

void cOvan_Main::fStopAllMC(const ElementPtr& vMC) {
  if (!vMC) return;
  // Going to the frame it already shows, without playing on, halts the clip and keeps its picture.
  if (vMC->kind() == ElementKind::Clip) vMC->gotoFrame(vMC->currentFrame(), false);
  for (int i = 0; i < vMC->numChildren(); ++i) fStopAllMC(vMC->childAt(i));
}

// ---- helpers on the current part ----

cMovieClip& cOvan_Main::fPartClip() const {
  auto* clip = mPart.as<cMovieClip>();
  if (!clip) throw Error("cOvan_Main " + pName() + ": no part is shown");
  return *clip;
}

const cOvan_Main::PartRecord& cOvan_Main::fCurrentPart() const {
  return mPartList.at(static_cast<std::size_t>(mPartN));
}

cOvan_Main::PartRecord& cOvan_Main::fCurrentPart() {
  return mPartList.at(static_cast<std::size_t>(mPartN));
}

// The reference points into mQuestionList and holds only until that list changes; copy the text if
// it is needed beyond that.
const std::string& cOvan_Main::fQuestion() const {
  if (mQuestionN < 0 || mQuestionN >= static_cast<int>(mQuestionList.size()))
    throw Error("cOvan_Main " + mPart.element()->name() + " has no question " +
                std::to_string(mQuestionN));
  return mQuestionList[static_cast<std::size_t>(mQuestionN)];
}

Handle cOvan_Main::fPartChild(const std::string& vName) const {
  return fPartClip().fGetChild(vName, false);
}

std::vector<Handle> cOvan_Main::fPartChildren(const std::string& vPrefix) const {
  return fPartClip().fGetChildList(vPrefix);
}

void cOvan_Main::fStartRepeat() {
  // Ending the old timer first keeps a single repeat waiting, counted from the latest hearing of
  // the question.
  cSys::fEndTimer(this, Signal_Repeat_Question);
  cSys::fStartTimer(this, Signal_Repeat_Question, 30000);
}

void cOvan_Main::fResetScoreboard() const {
  auto* board = fPartClip().fGetChild("mcScoreboard").as<cMovieClip>();
  if (!board)
    throw Error("cOvan_Main.GoPart mcScoreboard of " + mPart.element()->name() +
                " is not a timeline clip");
  // Frame 1 is the board without stars, matching the numbering in fSetStars. The reset relies on
  // GoPart having ended this part's own fill, which would otherwise keep widening the bar.
  board->fStop(1);
  board->fGetChild("mcScorebar").element()->setScaleX(0);
}

void cOvan_Main::fShowPartChild(const std::string& vName, bool vVisible) const {
  Scene::fShow(fPartChild(vName), vVisible);
}

void cOvan_Main::fPlay(const Handle& vClip, const std::string& vSignal) {
  const ElementPtr& clip = vClip.element();
  cSys::fStartPlayer(this, vSignal, clip, 1, clip->totalFrames());
}

// Part 2 of type Check gives "Check_2_", to which callers add the rest, such as "Question_4.mp3".
std::string cOvan_Main::fSoundPrefix() const {
  return fPartType() + "_" + std::to_string(mPartN) + "_";
}

bool cOvan_Main::fAtLabel(const std::string& vLabel) const {
  const cMovieClip& messages = fMessagesClip();
  return messages.pCurrentFrame() == messages.fGetLabelFrame(vLabel);
}

cMovieClip& cOvan_Main::fMessagesClip() const {
  auto* clip = mMessages.as<cMovieClip>();
  if (!clip) throw Error("cOvan_Main " + pName() + ": mcMessages is not a timeline clip");
  return *clip;
}
