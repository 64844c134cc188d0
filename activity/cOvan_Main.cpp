// The activity engine: the state machine over the parts, the question cycle, the in-activity
// menu, the score bars and stars, and the exchange of the result with the menu.
#include "cOvan_Main.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "Error.h"
#include "cButton.h"
#include "cString.h"
#include "cTransit.h"

namespace {

// The fields each part type carries beside vMC and vType; the complete list of part types.
struct PartFields {
  const std::string& type;
  bool score = false;
  bool totalQuestions = false;
  bool subList = false;
  bool turn = false;
  bool progress = false;
  bool segmentList = false;
};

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

void show(const Handle& vElement, bool vVisible) {
  if (vElement) vElement.element()->setVisible(vVisible);
}

void stopAtFirstFrame(const Handle& vElement) {
  if (vElement) vElement.element()->gotoFrame(1, false);
}

// Radio buttons, check boxes and push buttons all keep a selected state.
void select(const Handle& vElement, bool vSelected) {
  if (auto* button = vElement.as<cButton>()) button->pSelected(vSelected);
}

std::string suffixOf(const Handle& vElement) {
  return cString::fSuffix(vElement.element()->name());
}

// A part or question number as the artwork writes it: decimal digits and nothing else.
std::optional<int> wholeNumber(const std::string& vText) {
  int n = 0;
  auto [end, ec] = std::from_chars(vText.data(), vText.data() + vText.size(), n);
  if (ec != std::errc() || end != vText.data() + vText.size() || vText.empty()) return {};
  return n;
}

}  // namespace

Json cOvan_Main::ResultRecord::fToJson() const {
  Json j;
  j["vID"] = vID;
  j["vHasScore"] = vHasScore;
  j["vPercent"] = vPercent;
  j["vStars"] = vStars;
  j["vTimeStamp"] = vTimeStamp;
  j["vNext"] = vNext;
  return j;
}

cOvan_Main::cOvan_Main(const ElementPtr& vElement) : cModule(vElement) {}

// ---- states ----

void cOvan_Main::fStatePrologue(const std::string& v) {
  mState = v;
  show(mMessages, false);
  cSys::fEndPlayer();
  cSys::fEndSound();
}

void cOvan_Main::pState(const std::string& v) {
  fStatePrologue(v);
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
    cSys::fSetMessage(Message_VideoError, -1);
  }
  // Start, GoQuestion, Evaluate, ShowAnswer and Result have their entries in the activity
  // classes; PlayVideo is never entered while no video part can be played.
}

void cOvan_Main::fInitEntry() {
  mMessages = fGetChild("mcMessages");
  for (const auto& prefix : {"mc", "pb"})
    for (const auto& child : fGetChildList(std::string(prefix))) show(child, false);
  mCompleted = false;
  mPartList.clear();
  ++xGeneration;
  const auto count = fGetChildList(std::string("mcPart_")).size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string head = "mcPart_" + std::to_string(i) + "_";
    auto found = fGetChildList(head);
    if (found.empty())
      throw Error("cOvan_Main.Init " + pName() + " has no part " + head +
                  "<Type>: the parts are numbered from 0 without gaps");
    const std::string& name = found.front().element()->name();
    mPartList.push_back(fNewPartRecord(found.front(), name.substr(head.size())));
    show(found.front(), false);
  }
  cSys::fDispatch(this, Signal_Done);
}

cOvan_Main::PartRecord cOvan_Main::fNewPartRecord(const Handle& vClip,
                                                  const std::string& vType) const {
  for (const auto& row : partTypes()) {
    if (row.type != vType) continue;
    if (!vClip.as<cMovieClip>())
      throw Error("cOvan_Main.Init " + vClip.element()->name() + " is not a timeline clip");
    PartRecord r;
    r.vMC = vClip;
    r.vType = vType;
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
  show(fGetChild("pbSkip", false), false);
  if (mPartN < 0 || mPartN >= static_cast<int>(mPartList.size()))
    throw Error("cOvan_Main.GoPart " + pName() + " has no part " + std::to_string(mPartN));
  for (std::size_t i = 0; i < mPartList.size(); ++i)
    show(mPartList[i].vMC, static_cast<int>(i) == mPartN);
  mPart = mPartList[static_cast<std::size_t>(mPartN)].vMC;
}

void cOvan_Main::fGoPartEntry() {
  fGoPartPreamble();
  const std::string& type = fPartType();
  if (isVideo(type)) {
    // Video parts need the video player, which this build does not have: say so and wait for
    // the child to leave through the menu or a part button.
    pState(State_VideoError);
    cSys::fSetMessage(Message_VideoError + " " + mPart.element()->name() +
                          ": this program cannot play video parts yet.",
                      -1);
    return;
  }
  if (type == Type_Animation) {
    mAnimation = fPartClip().fGetChild("mcAnimation");
    stopAtFirstFrame(mAnimation);
  } else if (type == Type_Learn) {
    fResetLearnPage();
    fShowPartChild("mcStart", false);
  }
  cSys::fDispatch(this, Signal_Done);
}

void cOvan_Main::fResetLearnPage() {
  for (const auto& animation : fPartClip().fGetChildList(std::string("mcAnimation"))) {
    stopAtFirstFrame(animation);
    show(animation, suffixOf(animation) == "Base");
  }
  for (const auto& option : fPartClip().fGetChildList(std::string("rbOption"))) {
    select(option, false);
    show(option, true);
  }
}

void cOvan_Main::fStartPartEntry() {
  // The part's introduction: the message clip's "Start_<n>", else the part's own "mcStart".
  const std::string label = "Start_" + std::to_string(mPartN);
  if (fMessagesClip().fHasLabel(label)) {
    if (!fAtLabel(label)) {
      show(mMessages, false);
      cSys::fStartPlayer(this, Signal_Delay, mMessages.element(), label);
      return;
    }
    pEnabled(false);
    show(mMessages, true);
    fPlay(fMessagesClip().fGetChild("mcMessage"));
  } else if (Handle start = fPartChild("mcStart")) {
    pEnabled(false);
    show(start, true);
    fPlay(start);
  } else {
    cSys::fDispatch(this, Signal_Done);
  }
}

void cOvan_Main::fPlayAnimationEntry() {
  if (fPartType() == Type_Animation) {
    show(fGetChild("pbSkip"), true);
    show(mAnimation, true);
    pEnabled(true);
  } else {
    const std::string playing = suffixOf(mAnimation);
    for (const auto& option : fPartClip().fGetChildList(std::string("rbOption"))) {
      select(option, false);
      show(option, suffixOf(option) != playing);
    }
    for (const auto& animation : fPartClip().fGetChildList(std::string("mcAnimation"))) {
      stopAtFirstFrame(animation);
      show(animation, animation == mAnimation);
    }
  }
  // A paused animation plays on from where it stopped.
  const ElementPtr& clip = mAnimation.element();
  cSys::fStartPlayer(this, Signal_Done, clip, clip->currentFrame(), clip->totalFrames(), true);
}

void cOvan_Main::fPlayQuestionEntry() {
  cSys::fEndTimer();
  pEnabled(true);
  fPlayQuestion(Signal_Done);
}

void cOvan_Main::fPlayQuestion(const std::string& vSignal) {
  const std::string& q = fQuestion();
  if (Handle clip = fPartChild("mcQuestion_" + q)) {
    show(clip, true);
    fPlay(clip, vSignal);
  } else {
    cSys::fStartSound(this, vSignal, fSoundPrefix() + "Question_" + q + ".mp3");
  }
}

void cOvan_Main::fPlayFeedback(const std::string& vState, bool vHideOption) {
  const std::string& q = fQuestion();
  Handle clip = fPartChild("mc" + vState + "_" + q);
  if (!clip) {
    cSys::fStartSound(this, Signal_Done, fSoundPrefix() + vState + "_" + q + ".mp3");
    return;
  }
  if (vHideOption) fShowPartChild("rbOption_" + q, false);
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
    cSys::fStartSound(this, Signal_Done, cSys::fGetSymbol(own) ? own : "FB_TryAgain.mp3");
    return;
  }
  if (vHideOption) fShowPartChild("rbOption_" + c, false);
  fShowPartChild("mcCorrect_" + c, false);
  fShowPartChild("mcWrong_" + c, false);
  show(clip, true);
  fShowPartChild("mcQuestion_" + fQuestion(), false);
  fPlay(clip);
}

void cOvan_Main::fRepeatEntry() {
  mCompleted = false;
  fShowMenuButtons(false);
  select(fGetChild("cbMenu"), false);
  cSys::fDispatch(this, Signal_Done);
}

void cOvan_Main::fStartEntry(const std::string& vClass) {
  const std::string file = pFileName();
  const std::string folder = pFolder();
  const auto dot = file.rfind('.');
  if (mMainModule || file.substr(0, dot) == folder) {
    cSys::fDispatch(this, Signal_Ready);
    return;
  }
  // Module names are relative to the course folder, and the runtime adds the extension.
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path course = fs::weakly_canonical(cSys::fGetSetting("course"), ec);
  fs::path here = fs::weakly_canonical(fs::path(pPath()), ec);
  fs::path relative = here.lexically_relative(course);
  std::string name = (relative.empty() || relative == ".") ? folder : (relative / folder).string();
  cSys::fStartModule(vClass, name, StartAs_Goto, nullptr, Signal_Ready);
}

void cOvan_Main::fNextPart() {
  if (mPartN < static_cast<int>(mPartList.size()) - 1) {
    ++mPartN;
    pState(State_GoPart);
  } else {
    pState(State_Result);
  }
}

// ---- "Done" ----

void cOvan_Main::fDone() {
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
    if (mAnimation) {
      stopAtFirstFrame(mAnimation);
      show(mAnimation, false);
      mAnimation = nullptr;
    }
    if (fPartType() == Type_Animation) {
      fNextPart();
    } else {
      if (fPartType() == Type_Learn) fResetLearnPage();
      pState(State_Idle);
    }
  } else if (mState == State_GoQuestion) {
    pState(State_PlayQuestion);
  } else if (mState == State_PlayQuestion) {
    cSys::fStartTimer(this, Signal_Repeat_Question, 30000);
    pState(State_Idle);
  } else if (mState == State_Evaluate) {
    pState(mCorrect ? State_Correct : mTryN < 2 ? State_TryAgain : State_Wrong);
  } else if (mState == State_Repeat) {
    pState(State_Init);
  } else if (mState == State_Result) {
    select(fGetChild("cbMenu"), false);
    fShowMenuButtons(false);
    pEnabled(true);
  } else {
    pState(State_Idle);
  }
}

// ---- signals ----

bool cOvan_Main::fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  if (vSignal == Signal_Done) {
    fDone();
  } else if (vSignal == Signal_Repeat_Question) {
    fPlayQuestion(Signal_Repeat_Timer);
  } else if (vSignal == Signal_Repeat_Timer) {
    cSys::fStartTimer(this, Signal_Repeat_Question, 30000);
  } else if (vSignal == Signal_Bar_Scaled) {
    fOnBarScaled();
  } else if (vSignal == Signal_Error_Terminate) {
    fLeave({});
  } else if (vSignal == Signal_Play_Result) {
    show(mMessages, true);
    fPlayResultMessage();
  } else if (vSignal == Signal_Delay) {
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
  if (name == "mcAnimation" && mAnimation && fPartType() == Type_Animation) {
    pState(mState == State_Idle ? State_PlayAnimation : State_Idle);
  } else if (name == "pbRepeat") {
    pState(State_Repeat);
  } else if (name == "pbSkip") {
    if (mState == State_PlayAnimation) cSys::fDispatch(this, Signal_Done);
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
    mPartN = *n;
    pState(State_GoPart);
  } else {
    return cModule::fOnSignal(vTarget, Signal_Click, {});
  }
  return false;
}

void cOvan_Main::fLearnOptionClick(const std::string& vOption) {
  if (mAnimation) {
    stopAtFirstFrame(mAnimation);
    show(mAnimation, false);
    mAnimation = nullptr;
  }
  fShowPartChild("rbOption_" + vOption, false);
  mAnimation = fPartClip().fGetChild("mcAnimation_" + vOption);
  pState(State_PlayAnimation);
}

void cOvan_Main::fLeave(const Value& vData) {
  cSys::fEndPlayer();
  cSys::fEndSound();
  cSys::fEndTimer();
  fStopAllMC(mPeer);
  // The module ends here and its wrappers with it: nothing may touch this object afterwards.
  cSys::fEndModule(vData);
}

void cOvan_Main::fShowMenuButtons(bool vVisible) {
  show(fGetChild("pbRepeat"), vVisible);
  show(fGetChild("pbQuit"), vVisible);
}

// ---- scoring and the result ----

int cOvan_Main::fStarBand(double vScore) {
  if (vScore < 30) return 0;
  if (vScore < 60) return 1;
  if (vScore < 90) return 2;
  return 3;
}

void cOvan_Main::fScoreRightAnswer(std::size_t vCount) {
  ++mScore;
  PartRecord& part = fCurrentPart();
  part.vScore = static_cast<double>(mScore) / static_cast<double>(vCount) * 100;
  Handle bar = fPartClip().fGetChild("mcScoreboard").as<cMovieClip>()->fGetChild("mcScorebar");
  auto* barClip = bar.as<cMovieClip>();
  if (!barClip) throw Error("cOvan_Main.Evaluate mcScorebar is not a timeline clip");
  // A new fill of the same bar replaces the one under way, and with it its "Bar_Scaled".
  std::erase_if(xBarFills, [&](const BarFill& f) { return f.bar == bar; });
  xBarFills.push_back({bar, barClip, xGeneration, mPartN});
  cSys::fStartTransit(this, Signal_Bar_Scaled, barClip, "pScaleX", cTransit::fLinear,
                      barClip->pScaleX(), *part.vScore / 100, 1000);
}

void cOvan_Main::fOnBarScaled() {
  std::erase_if(xBarFills, [](const BarFill& f) { return f.bar.wrapper() != f.wrapper; });
  if (xBarFills.empty()) return;
  BarFill fill = xBarFills.front();
  xBarFills.erase(xBarFills.begin());
  if (fill.generation != xGeneration) return;
  PartRecord& part = mPartList[static_cast<std::size_t>(fill.part)];
  part.vStars = fStarBand(part.vScore.value_or(0));
  auto* board = part.vMC.as<cMovieClip>()->fGetChild("mcScoreboard").as<cMovieClip>();
  board->fStop(*part.vStars + 1);
}

int cOvan_Main::fActivityStars(const std::vector<std::string>& vCountedTypes) const {
  int sum = 0, counted = 0;
  for (const auto& part : mPartList) {
    if (std::find(vCountedTypes.begin(), vCountedTypes.end(), part.vType) == vCountedTypes.end())
      continue;
    sum += fStarBand(part.vScore.value_or(0));
    ++counted;
  }
  // An activity without a counted part has no mean; it earns no stars.
  return counted == 0 ? 0 : sum / counted;
}

void cOvan_Main::fResultEntry(const std::vector<std::string>& vCountedTypes, bool vHasScore) {
  mCompleted = true;
  pEnabled(false);
  const int stars = vHasScore ? fActivityStars(vCountedTypes) : 0;
  mResult = ResultRecord{mActID, vHasScore ? 1 : 0, 0, stars, fGetTimeStamp(), false};
  const std::string label = vHasScore ? "Result_" + std::to_string(stars) : "Result";
  if (!fAtLabel(label)) {
    show(mMessages, false);
    cSys::fStartPlayer(this, Signal_Delay, mMessages.element(), label);
    return;
  }
  show(fMessagesClip().fGetChild("mcMessage", false), false);
  show(mMessages, true);
  if (mMainModule)
    cSys::fDispatch(mMainModule, Signal_Update_Result, Value(mResult->fToJson()));
  else
    fPlayResultMessage();
}

void cOvan_Main::fPlayResultMessage() {
  Handle message = fMessagesClip().fGetChild("mcMessage");
  show(message, true);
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
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return text;
}

void cOvan_Main::fStopAllMC(const ElementPtr& vMC) {
  if (!vMC) return;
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

const std::string& cOvan_Main::fQuestion() const {
  if (mQuestionN < 0 || mQuestionN >= static_cast<int>(mQuestionList.size()))
    throw Error("cOvan_Main " + mPart.element()->name() + " has no question " +
                std::to_string(mQuestionN));
  return mQuestionList[static_cast<std::size_t>(mQuestionN)];
}

Handle cOvan_Main::fPartChild(const std::string& vName) const {
  return fPartClip().fGetChild(vName, false);
}

void cOvan_Main::fShowPartChild(const std::string& vName, bool vVisible) const {
  show(fPartChild(vName), vVisible);
}

void cOvan_Main::fPlay(const Handle& vClip, const std::string& vSignal) {
  const ElementPtr& clip = vClip.element();
  cSys::fStartPlayer(this, vSignal, clip, 1, clip->totalFrames());
}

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
