// The pieces of artwork the builders share: the grid options stand on, the score board, the
// glow of right and wrong answers, a pop-up's frame and veil, and the close button.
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
  // A white panel with a shadow and an inner line in vColor: the frame of every pop-up.
  static Json panel(double vX, double vY, double vW, double vH, unsigned vColor);
  // The dark veil over the whole stage under a pop-up or a message.
  static Json veil();
  // The round "pbClose" button with its cross.
  static Json closeButton(ModuleFile& vModule, PictureMaker& vPictures, double vX, double vY);

 private:
  static std::string highlight(ModuleFile& vModule, const std::string& vName, const Card& vCard,
                               bool vRight);
};
