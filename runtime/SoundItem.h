// A sound: named sounds in turn, the list a given number of times or until ended, then the
// answer. A file ends when the output says so, or after its length when nothing plays it.
#pragma once

#include <string>
#include <vector>

#include "DueItem.h"

class SoundItem final : public DueItem {
 public:
  SoundItem(cObject* vTarget, std::string vSignal, std::vector<std::string> vNames,
            std::vector<std::string> vFiles, int vRepeats)
      : DueItem(Kind::Sound, vTarget, std::move(vSignal), 0),
        mNames(std::move(vNames)),
        mFiles(std::move(vFiles)),
        mRepeats(vRepeats) {}

  // Plays the first file.
  void begin(Scheduler& vScheduler);
  void fire(Scheduler& vScheduler) override;
  void release(Scheduler& vScheduler) override;
  // The output reports play vPlay ended: the item is due now.
  bool heardEnd(int vPlay, double vNow);
  const std::string& playingName() const { return mNames[mIndex]; }

 private:
  void play(Scheduler& vScheduler);

  std::vector<std::string> mNames;
  std::vector<std::string> mFiles;
  int mRepeats;  // 0: until ended
  std::size_t mIndex = 0;
  int mPlay = -1;  // the sound output's play of the current file
};
