// "CheckWithSub" and "CheckWithSub2": question parts whose main questions each lead into the
// sub-scene they name, whose own questions are asked before the main scene goes on. The
// questions of all scenes are scored together.
#pragma once

#include <string>
#include <vector>

#include "FindCheckPlayer.h"
#include "cOvan_Main.h"

class FindSubScenePlayer : public FindCheckPlayer {
 public:
  // vPartSub is the activity's label of the scene shown, vPartLabels its labels to scan.
  FindSubScenePlayer(cOvan_Main& vActivity, std::string& vPartSub,
                     std::vector<std::string>& vPartLabels);

  bool fSetUp() override;
  bool fEnter(const std::string& vState) override;
  bool fDone() override;
  std::size_t fQuestionCount() const override;

 protected:
  const std::string& fType() const override;

 private:
  // Whether the part stands at the scene vLabel; if not, it is hidden, moved there, and the
  // state is entered again on arrival.
  bool fAtScene(const std::string& vLabel);
  // StartPart: the questions of the scene at the first label still to scan.
  void fScan();
  // GoPartSub: the scene of mPartSub made ready for its questions.
  void fShowScene();
  // The end of GoPartSub: the main scene's next question, or the sub-scene's first.
  void fSceneShown();
  // The end of Correct or Wrong: into the sub-scene of a main question, or on in the sub-scene.
  void fAnswered();
  // The bar and the board show the part's score at once, as a scene comes back.
  void fShowScore();
  cOvan_Main::SceneRecord& fRecord(const std::string& vLabel);

  std::string& mPartSub;
  std::vector<std::string>& mPartLabels;
};
