// The activity engine, base controller of every activity module: walks through the numbered
// parts, plays their introductions, runs the question cycle and the in-activity menu, scores the
// parts and hands the result record to the menu that started the activity.
#pragma once

#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ActivityExchange.h"
#include "Handle.h"
#include "Json.h"
#include "PartPlayer.h"
#include "Stateful.h"
#include "cModule.h"
#include "cMovieClip.h"

class cOvan_VideoPlayer;

class cOvan_Main : public cModule, public Stateful {
 public:
  static inline const std::string ClassName = "cOvan_Main";

  // States; a state's value is its own name.
  static inline const std::string State_Start = "Start";
  static inline const std::string State_Idle = "Idle";
  static inline const std::string State_Init = "Init";
  static inline const std::string State_GoPart = "GoPart";
  static inline const std::string State_StartPart = "StartPart";
  static inline const std::string State_PlayAnimation = "PlayAnimation";
  static inline const std::string State_PlayVideo = "PlayVideo";
  static inline const std::string State_GoQuestion = "GoQuestion";
  static inline const std::string State_PlayQuestion = "PlayQuestion";
  static inline const std::string State_Evaluate = "Evaluate";
  static inline const std::string State_Correct = "Correct";
  static inline const std::string State_TryAgain = "TryAgain";
  static inline const std::string State_Wrong = "Wrong";
  static inline const std::string State_ShowAnswer = "ShowAnswer";
  static inline const std::string State_Repeat = "Repeat";
  static inline const std::string State_Result = "Result";
  static inline const std::string State_VideoError = "VideoError";

  // Signals between an activity and the menu that started it.
  static inline const std::string& Signal_Module_Ready = ActivityExchange::Signal_Module_Ready;
  static inline const std::string& Signal_Update_Result = ActivityExchange::Signal_Update_Result;
  static inline const std::string& Signal_Play_Result = ActivityExchange::Signal_Play_Result;
  static inline const std::string& Signal_Error_Terminate =
      ActivityExchange::Signal_Error_Terminate;
  // The engine's own answers: the question repeat, and the end of a score bar's fill.
  static inline const std::string Signal_Repeat_Question = "Repeat_Question";
  static inline const std::string Signal_Repeat_Timer = "Repeat_Timer";
  static inline const std::string Signal_Bar_Scaled = "Bar_Scaled";

  // Part types: the text after the second underscore of "mcPart_<n>_<Type>".
  static inline const std::string Type_Video = "Video";
  static inline const std::string Type_Video2 = "Video2";
  static inline const std::string Type_Animation = "Animation";
  static inline const std::string Type_Learn = "Learn";
  static inline const std::string Type_LearnWithSub = "LearnWithSub";
  static inline const std::string Type_Check = "Check";
  static inline const std::string Type_Check2 = "Check2";
  static inline const std::string Type_Check3 = "Check3";
  static inline const std::string Type_CheckWithSub = "CheckWithSub";
  static inline const std::string Type_CheckWithSub2 = "CheckWithSub2";
  static inline const std::string Type_CheckWithSub3 = "CheckWithSub3";
  static inline const std::string Type_CheckMultiple = "CheckMultiple";
  static inline const std::string Type_CheckWithCombo = "CheckWithCombo";
  static inline const std::string Type_CheckWithProgress = "CheckWithProgress";
  static inline const std::string Type_CheckNoLimit = "CheckNoLimit";
  static inline const std::string Type_CheckWithListen = "CheckWithListen";
  static inline const std::string Type_YesNo = "YesNo";
  static inline const std::string Type_YesNo2 = "YesNo2";
  static inline const std::string Type_Memory = "Memory";
  static inline const std::string Type_Record = "Record";
  static inline const std::string Type_Catch = "Catch";
  static inline const std::string Type_CatchFree = "CatchFree";
  static inline const std::string Type_Catch2 = "Catch2";
  static inline const std::string Type_Drag = "Drag";
  static inline const std::string Type_Drag2 = "Drag2";
  static inline const std::string Type_Drag3 = "Drag3";
  static inline const std::string Type_Drag4 = "Drag4";
  static inline const std::string Type_Drag5 = "Drag5";

  // The message shown when a video part's video cannot be played.
  static inline const std::string Message_VideoError = "ERROR - Unable to load/play video.";

  // One scene of a part with sub-scenes: its frame label, its questions in asking order, and how
  // many of them have been asked.
  struct SceneRecord {
    std::string vLabel;
    std::vector<std::string> vQuestionList;
    int vQuestionN = 0;
  };

  // One segment of a "Record" part: whether it has a recording, whether that has been heard
  // since it was made, and so whether the child may go on.
  struct SegmentRecord {
    bool vRecorded = false;
    bool vPlaybacked = false;
    bool vDone = false;
  };

  // One part of the activity. The fields a type carries are fixed by the part type table in
  // the .cpp; a field the type does not carry is empty.
  struct PartRecord {
    Handle vMC;
    std::string vType;
    std::optional<double> vScore;
    std::optional<int> vStars;
    std::optional<int> vTotalQuestions;
    std::optional<std::vector<SceneRecord>> vSubList;
    std::optional<int> vTurn;
    std::optional<int> vProgress;
    std::optional<std::vector<SegmentRecord>> vSegmentList;
  };

  explicit cOvan_Main(const ElementPtr& vElement);
  ~cOvan_Main() override;
  // The element factory of activity modules is the module one.
  static cObject* fCreate(const ElementPtr& vElement) { return cModule::fCreate(vElement); }

  const std::string& pState() const { return mState; }
  // Runs the state entry prologue, then the state's entry actions: the current part's player
  // takes the states it plays, the engine the rest.
  virtual void pState(const std::string& v);
  std::string fStateName() const override { return mState; }

  bool fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override;

  // The current time in UTC as YYYY-MM-DD hh:mm:ss.
  static std::string fGetTimeStamp();
  static std::string fFormatTimeStamp(std::time_t vTime);
  // Stops vMC and every timeline clip below it, depth first.
  static void fStopAllMC(const ElementPtr& vMC);
  // The stars of a score from 0 to 100; a score that is no number earns none.
  static int fStarBand(double vScore);
  // Whether parts of vType carry a score.
  static bool fIsScoredType(const std::string& vType);

  // Read access for the menu's tests and tools: the parts of the current run and the last result.
  const std::vector<PartRecord>& pPartList() const { return mPartList; }
  const std::optional<ResultRecord>& pResult() const { return mResult; }
  const std::string& pActID() const { return mActID; }

  // The engine's operations on the current part, for the activity classes and their players.
  cMovieClip& fPartClip() const;
  const PartRecord& fCurrentPart() const;
  PartRecord& fCurrentPart();
  const std::string& fPartType() const { return fCurrentPart().vType; }
  const std::string& fQuestion() const;
  // A child of the current part, or the empty handle.
  Handle fPartChild(const std::string& vName) const;
  // The current part's children whose names begin with vPrefix, in child order.
  std::vector<Handle> fPartChildren(const std::string& vPrefix) const;
  // Shows or hides the part's child vName when it is there.
  void fShowPartChild(const std::string& vName, bool vVisible) const;
  // Plays vClip from frame 1 to its last frame, answering vSignal.
  void fPlay(const Handle& vClip, const std::string& vSignal = Signal_Done);
  // "<Type>_<n>_" of the current part, the start of its sound names.
  std::string fSoundPrefix() const;
  // The feedback of Correct or Wrong (vState) keyed by the question; vHideOption hides the
  // question's option first.
  void fPlayFeedback(const std::string& vState, bool vHideOption);
  // The feedback of TryAgain keyed by the chosen option; vHideOption hides that option first.
  void fPlayTryAgain(bool vHideOption);
  // Plays the question clip or sound, answering vSignal.
  void fPlayQuestion(const std::string& vSignal);
  // The engine's PlayQuestion: timers ended, input open, the question played.
  void fPlayQuestionEntry();
  // The option click of a Learn page.
  void fLearnOptionClick(const std::string& vOption);
  // Starts the question's 30-second repeat, as when its question has been heard.
  void fStartRepeat();
  // Shows the part's score board at no score: its first frame, the bar empty.
  void fResetScoreboard() const;
  // Goes on to the next part, or to Result after the last.
  void fNextPart();
  // The video part's player, stopped, taken out of its part and forgotten; none: nothing.
  void fDropVideo();
  // Plays the "mcMessage" of the message clip's vLabel, answering "Done". A clip elsewhere is
  // moved to the label first, and the current state is entered again once it is there.
  void fPlayMessage(const std::string& vLabel);

 protected:
  friend class PartPlayer;
  friend class VideoPartPlayer;

  // Every assignment of pState begins with this: the state is recorded, the messages hidden, and
  // every player and sound ended without its end signal. Timers and transitions run on.
  void fStatePrologue(const std::string& v);
  // "Done" by the current state; each activity class takes its own cases and hands on the rest.
  virtual void fDone();

  // The class plays parts of vTypes with a P made for it; the activity owns the player.
  template <class P>
  P& fAddPlayer(const std::vector<std::string>& vTypes) {
    auto player = std::make_unique<P>(*this);
    P& added = *player;
    fAddPlayer(vTypes, std::move(player));
    return added;
  }
  void fAddPlayer(const std::vector<std::string>& vTypes, std::unique_ptr<PartPlayer> vPlayer);
  // The player of the current part, or null for the engine's own types.
  PartPlayer* fPlayer() const;
  // The scored part types this class plays: the ones its stars count.
  std::vector<std::string> fPlayedScoredTypes() const;

  // The entry of Start that every activity class shares: a module started by itself whose file
  // is not named after its folder hands over to the module file that is, under vClass. vAnswer
  // is what the module then tells itself ("Ready" as a rule).
  void fStartEntry(const std::string& vClass, const std::string& vAnswer = Signal_Ready);
  // The common steps of GoPart: timers ended, "pbSkip" hidden, only part n shown, mPart set.
  void fGoPartPreamble();
  // The result procedure: the record of this run from the parts of vCountedTypes (none for an
  // unscored activity), the message label, and the record to the menu or the message played.
  void fResultEntry(const std::vector<std::string>& vCountedTypes, bool vHasScore);
  // The result procedure for an activity that counts its stars itself (levels, not parts).
  void fResultEntryWithStars(int vStars, bool vHasScore);
  // The same for a scored activity that counts its stars by a rule of its own (a game of
  // questions without parts).
  void fResultEntry(int vStars);
  // Scores a right answer of the current part out of vCount questions and fills its bar.
  void fScoreRightAnswer(std::size_t vCount);

  bool mCompleted = false;
  std::string mState;
  Handle mMessages;
  Handle mPart;
  std::vector<PartRecord> mPartList;
  int mPartN = 0;
  bool mCorrect = false;
  Handle mAnimation;
  std::vector<std::string> mQuestionList;
  int mQuestionN = 0;
  std::vector<std::string> mAnswerList;
  std::string mChoice;
  std::vector<std::string> mChoiceList;
  int mTryN = 0;
  int mScore = 0;
  std::optional<ResultRecord> mResult;
  std::string mActID;
  cObject* mMainModule = nullptr;
  cOvan_VideoPlayer* mVideo = nullptr;
  // The data of the "Done" being handled: the loaded artwork of the video player.
  Value mDoneData;

 private:
  // A score bar on its way to a part's new score. Every fill lasts the same time, so they end in
  // the order they began; a bar whose wrapper went away took its fill with it.
  struct BarFill {
    Handle bar;
    const cObject* wrapper;
    int generation;
    int part;
    double score;
  };

  void fInitEntry();
  void fGoPartEntry();
  void fStartPartEntry();
  void fPlayAnimationEntry();
  void fEvaluateEntry(PartPlayer& vPlayer);
  void fRepeatEntry();
  // The current part's player takes vState when it plays it.
  bool fPlayerEntry(const std::string& vState);
  bool fOnClick(cObject* vTarget);
  bool fOnEngineClick(const Handle& vTarget);
  void fOnStart(const Value& vData);
  void fOnBarScaled();
  // A part starts again: the fills under way of other parts end at their scores at once, the
  // ones of this part and of an earlier run are dropped.
  void fSettleBarFills();
  void fSetStars(int vPart);
  void fPlayResultMessage();
  // Ends every player, sound and timer, stops every clip and ends the module with vData.
  void fLeave(const Value& vData);
  void fResetLearnPage();
  void fShowMenuButtons(bool vVisible);
  PartRecord fNewPartRecord(const Handle& vClip, const std::string& vType) const;
  int fActivityStars(const std::vector<std::string>& vCountedTypes) const;
  bool fAtLabel(const std::string& vLabel) const;
  cMovieClip& fMessagesClip() const;
  // The end of PlayAnimation: the animation put away, then the next part (a scene) or the page
  // at rest (a Learn page).
  void fAnimationEnded();
  // Whether vTarget is the Animation part's animation or lies inside it.
  bool fInAnimation(const Handle& vTarget) const;
  // "pbQuestion": while a question part asks or waits, its question plays again as the
  // 30-second repeat plays it; anywhere else the button does nothing.
  void fAskAgain();

  std::vector<BarFill> xBarFills;
  // Grows with every Init, so that a fill begun before a Repeat leaves the new records alone.
  int xGeneration = 0;
  std::vector<std::unique_ptr<PartPlayer>> xPlayers;
  std::map<std::string, PartPlayer*> xPlayerOf;
};
