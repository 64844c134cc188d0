// The pieces of artwork the builders share: the grid options stand on, the score board, the
// glow of right and wrong answers, the question banner and its speaker, a pop-up's frame and
// veil, and the close button.
#pragma once

#include <string>
#include <vector>

#include "Json.h"

class ModuleFile;
class PictureMaker;

class ArtPieces {
 public:
  // Where one option stands on the stage.
  struct Card {
    double x = 0, y = 0, w = 0, h = 0;
  };

  // vCount cards of vW x vH in centred rows below vTop: up to four in a row, two rows beyond.
  static std::vector<Card> optionGrid(int vCount, double vW, double vH, double vTop);
  // "mcScoreboard" with its "mcScorebar": frames 1 to 4 show 0 to 3 stars.
  static Json scoreboard(ModuleFile& vModule);
  // The glow over each of vCards popping in over vFrames frames, green with a tick when
  // vRight, red with a cross otherwise; its symbols are vName_<i>.
  static Json::Array feedback(ModuleFile& vModule, const std::string& vName,
                              const std::vector<Card>& vCards, bool vRight, int vFrames);
  // The same as a clip of vFrames frames that plays once.
  static Json feedbackClip(ModuleFile& vModule, const std::string& vName,
                           const std::vector<Card>& vCards, bool vRight, int vFrames);
  // The right cards shown after the last wrong try: a blue ring popping in round each of
  // vCards over vFrames frames, neither the green nor the tick of an answer the child found.
  static Json shownClip(ModuleFile& vModule, const std::vector<Card>& vCards, int vFrames);
  // A white panel with a shadow and an inner line in vColor: the frame of every pop-up.
  static Json panel(double vX, double vY, double vW, double vH, unsigned vColor);
  // The dark veil over the whole stage under a pop-up or a message.
  static Json veil();
  // The question's words on a hidden banner, for "mcQuestion_<key>", in the band between the
  // title and the options whose top row starts at vTop; the speaker "pbQuestion" stands beside it.
  static Json questionBanner(const std::string& vText, double vTop);
  static Json questionButton(ModuleFile& vModule, PictureMaker& vPictures, double vTop);
  // The round "pbClose" button with its cross.
  static Json closeButton(ModuleFile& vModule, PictureMaker& vPictures, double vX, double vY);

 private:
  static std::string highlight(ModuleFile& vModule, const std::string& vName, const Card& vCard,
                               bool vRight);
};
