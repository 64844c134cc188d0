// The rhyme match: each level plays its group prompts, then offers the options one at a time on
// a holder; the child drags each onto the target of the rhyme group it belongs to, where it is
// laid into the group's next free slot, and at the level's end every group is heard again.
#pragma once

#include <string>
#include <vector>

#include "cOvan_Main.h"

class cHintMatch_RhymeIt : public cOvan_Main {
 public:
  static inline const std::string ClassName = "cHintMatch_RhymeIt";

  static inline const std::string State_GoLevel = "GoLevel";
  static inline const std::string State_StartLevel = "StartLevel";
  static inline const std::string State_EndLevel = "EndLevel";
  static inline const std::string State_ShowOption = "ShowOption";
  static inline const std::string Signal_Repeat_Option = "Repeat_Option";
  static constexpr double OptionRepeatMs = 30000;
  static constexpr double HolderScale = 1.15;

  struct LevelRecord {
    double vScore = 0;
    int vStars = 0;
  };

  explicit cHintMatch_RhymeIt(const ElementPtr& vElement);
  static cObject* fCreate(const ElementPtr& vElement) { return cOvan_Main::fCreate(vElement); }

  using cOvan_Main::pState;
  void pState(const std::string& v) override;
  bool fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override;

  const std::vector<LevelRecord>& pLevelList() const { return mLevelList; }
  int pLevelN() const { return mLevelN; }
  const std::vector<Handle>& pOptionList() const { return mOptionList; }
  int pOptionN() const { return mOptionN; }

  // An option's key is "<A>_<g>": its group is the text after the key's last underscore, so that
  // a name that holds an underscore ("ice_cream") keeps it.
  static std::string fGroupOf(const std::string& vKey);
  static std::string fNameOf(const std::string& vKey);

 protected:
  void fDone() override;

  Handle mLevel;
  std::vector<LevelRecord> mLevelList;
  int mLevelN = 0;
  std::vector<Handle> mOptionList;
  int mOptionN = 0;
  Handle mDrag;
  std::vector<Handle> mReviewList;

 private:
  void fInitLevels();
  void fGoLevel();
  void fStartLevel();
  void fPlayQuestion();
  void fShowOption();
  void fEvaluate();
  void fShowAnswer();
  void fEndLevel();
  void fAfterAnswer();
  void fNextLevel();
  void fOnMouseDown(cObject* vTarget);
  void fOnDrop();
  void fOnBarScaled();

  Handle fCurrentOption() const;
  Handle fLevelChild(const std::string& vName) const;
  std::vector<Handle> fLevelChildren(const std::string& vPrefix) const;
  // The slots of group vGroup: "mcHolder_<g>_<j>" for j from 0.
  int fSlotCount(const std::string& vGroup) const;
  // Lays vOption into the first free slot of vGroup; false when every slot is taken.
  bool fLayIntoSlot(const Handle& vOption, const std::string& vGroup);
  void fToHolder(const Handle& vOption) const;
  void fRestFeedback() const;
  void fBuildReview();
  // Plays a prompt or an option with its voice, the sound "Level_<L>_<clip name>.mp3", when the
  // module holds one.
  void fPlayVoiced(const Handle& vClip);

  // Score bars on their way, by level, in the order they began; a Repeat drops them.
  struct BarFill {
    int level;
    int generation;
  };
  std::vector<BarFill> xBarFills;
  int xGeneration = 0;
};
