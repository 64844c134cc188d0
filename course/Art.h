// The builder's drawing kit: SVG paths, shapes, texts, bitmaps and placements as module-file
// JSON, the course's colours and type, and the eight-frame button clips every control uses.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "Json.h"

class ModuleFile;

class Art {
 public:
  // Type: a font made for children learning to read, with DejaVu Sans for what it lacks.
  static constexpr const char* Font = "Andika";

  struct TextLook {
    double size = 28;
    unsigned color = 0x3b3355;
    bool bold = true;
    std::string align = "center";
  };

  // The look of a button: a rounded face with a shadow; a picture, a caption or both.
  struct ButtonLook {
    double width = 200, height = 80, radius = 24;
    unsigned face = 0xff8c42;
    unsigned caption = 0xffffff;
    double fontSize = 30;
    std::string text;     // the caption (the "xText" child when vCaptionChild)
    std::string picture;  // a bitmap symbol's name
    double pictureSize = 0;
    bool round = false;            // a circle of diameter width
    bool captionBelow = false;     // picture on top, caption under it
    bool captionChild = true;      // the caption is the control's "xText"
    bool selectable = false;       // check boxes and radio buttons: frames 5 to 8 too
    unsigned selected = 0x4caf50;  // face of the selected frames
  };

  // Colours.
  static std::string hex(unsigned vColor);
  static unsigned mix(unsigned vA, unsigned vB, double vT);
  static unsigned lighter(unsigned vColor, double vT) { return mix(vColor, 0xffffff, vT); }
  static unsigned darker(unsigned vColor, double vT) { return mix(vColor, 0x000000, vT); }

  // Paths.
  static std::string rect(double vX, double vY, double vW, double vH);
  static std::string roundRect(double vX, double vY, double vW, double vH, double vR);
  static std::string circle(double vCx, double vCy, double vR);
  static std::string star(double vCx, double vCy, double vOuter, double vInner);
  static std::string tick(double vX, double vY, double vSize);
  static std::string cross(double vX, double vY, double vSize);

  // Children: inline symbols, placed at x, y.
  static Json shape(const std::string& vPath, unsigned vFill, double vFillAlpha = 1);
  static Json outline(const std::string& vPath, unsigned vStroke, double vWidth);
  static Json text(const std::string& vText, double vW, double vH, const TextLook& vLook);
  // The height of a text box that holds one line of vSize: the font's line as the player lays
  // it out (1.61 of the size) and the gutters above and below it.
  static double lineHeight(double vSize) { return std::ceil(vSize * 1.62) + 4; }
  // A text the user types into (the account forms' fields), one line.
  static Json input(double vW, double vH, double vSize, bool vPassword);
  static Json use(const std::string& vSymbol);
  static Json clip(int vFrames, Json::Array vChildren);
  // A clip that stops at its last frame when it plays by itself.
  static Json clipOnce(int vFrames, Json::Array vChildren);
  static Json& at(Json& vChild, double vX, double vY);
  static Json at(Json&& vChild, double vX, double vY);
  static Json named(Json vChild, const std::string& vName);
  static Json span(Json vChild, int vFrom, int vTo);

  // A button clip, inline (frames 1 to 4 up, over, down, disabled; 5 to 8 the same selected
  // for a selectable one). Its faces are shapes of vModule's library, coloured by tints.
  static Json button(ModuleFile& vModule, const ButtonLook& vLook);
  // A row of vTotal stars for a clip whose frame n + 1 shows n of them gold, up to vLastFrame:
  // grey stars on every frame, gold star i from frame i + 2 on.
  static Json::Array stars(ModuleFile& vModule, int vTotal, int vPerRow, double vX, double vY,
                           double vSize, double vGap, int vLastFrame);
  // One star (vGold or grey) of vSize as a library symbol; returns its name.
  static std::string starSymbol(ModuleFile& vModule, double vSize, bool vGold);
  // The symbol vSymbol (vW x vH) popping in at vX, vY: one placement a frame over vFrames
  // frames, growing past its size and settling, scaled about its centre.
  static Json::Array popIn(const std::string& vSymbol, double vX, double vY, double vW, double vH,
                           int vFrames, int vFirst = 1);
};
