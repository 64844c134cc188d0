// "LearnWithSub": a learning page whose main scene's options play their animation and then open
// the sub-scene of the same name, from which "pbBack" returns.
#pragma once

#include <string>

#include "PartPlayer.h"

class FindLearnSubPlayer : public PartPlayer {
 public:
  // vPartSub is the activity's label of the scene shown.
  FindLearnSubPlayer(cOvan_Main& vActivity, std::string& vPartSub);

  bool fSetUp() override;
  bool fEnter(const std::string& vState) override;
  bool fDone() override;
  bool fClick(const Handle& vTarget) override;

 private:
  // Whether the part stands at the scene vLabel; if not, it is moved there and the state is
  // entered again on arrival.
  bool fAtScene(const std::string& vLabel);
  // Every animation at its first frame and hidden, every option shown and unselected.
  void fResetScene();

  std::string& mPartSub;
};
