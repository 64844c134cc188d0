// The course's one palette and metrics table: the colours and sizes that the menu, the
// activities and their shared pieces have in common, by what they are for.
#pragma once

class Theme {
 public:
  // The stage every module is drawn for.
  static constexpr double StageWidth = 1024;
  static constexpr double StageHeight = 768;

  // Palette.
  static constexpr unsigned White = 0xffffff;
  static constexpr unsigned Ink = 0x3b3355;         // text on light faces
  static constexpr unsigned Purple = 0x7e57c2;      // headings, frames, the menu button
  static constexpr unsigned DeepPurple = 0x5e35b1;  // the menu button when open
  static constexpr unsigned Green = 0x43a047;       // right answers, buttons that go on
  static constexpr unsigned Red = 0xe53935;         // wrong answers
  static constexpr unsigned SoftRed = 0xe57373;     // buttons that say no, the error box
  static constexpr unsigned Orange = 0xff8c42;      // the media pop-up, plain buttons
  static constexpr unsigned Sky = 0x29b6f6;         // links between forms
  static constexpr unsigned Gold = 0xffc933;        // earned stars, answer markers
  static constexpr unsigned Ring = 0xffd23f;        // the ring and badge of a chosen option
  static constexpr unsigned Veil = 0x2d2640;        // under a pop-up or a message
  static constexpr double VeilAlpha = 0.45;
  static constexpr unsigned Lavender = 0xf3efff;  // an activity's page, the busy screen
  static constexpr unsigned MapSky = 0xdff3ff;    // behind the map and the menu
  static constexpr unsigned Meadow = 0xb9e4a8;    // the grass along an activity's page
  static constexpr unsigned Mint = 0xc8f7c5;      // a chosen picture
  static constexpr unsigned Lemon = 0xfff59d;     // a chosen box of a pair
  static constexpr unsigned Cream = 0xfff8e1;     // a word card
  static constexpr unsigned Straw = 0xfff3c4;     // an answered card
  static constexpr unsigned Mist = 0xe0dcec;      // score bar track, scroll track
  static constexpr unsigned Leaf = 0x66bb6a;      // score bar fill

  // Metrics.
  static constexpr int PictureSize = 150;  // a word's picture on an option
  static constexpr double CardGapX = 44;   // between options in a row
  static constexpr double CardGapY = 40;   // between rows of options
  static constexpr double CardMarginBottom = 30;
  static constexpr double ScoreboardX = 756;
  static constexpr double ScoreboardY = 12;
  static constexpr double PanelRadius = 40;
};
