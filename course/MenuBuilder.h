// Builds the menu module "Ovan_Menu": launch animation, busy indicators, error box, sign-out,
// the course map, the activity, media and general pop-ups, the video screen and the account
// forms with their keyboard; and the video player's artwork "VideoPlayer".
#pragma once

#include <string>

#include "CourseDescription.h"
#include "ModuleFile.h"
#include "PictureMaker.h"
#include "SoundMaker.h"

class MenuBuilder {
 public:
  static constexpr const char* ClassName = "cOvan_Menu";
  static constexpr double LevelHeight = 380;
  static constexpr double MapTop = 170;  // room above level 10 for the map's title
  static double mapHeight() { return MapTop + CourseDescription::Levels * LevelHeight; }

  // The form frames; the sign-up, e-mail and password forms stand at frames 3, 5 and 13.
  struct FormFrame {
    const char* label;
    int frame;
  };
  static const std::vector<FormFrame>& formFrames();
  // Media identifiers of a level's pages: "L01_Video_1" ...
  static std::string mediaId(int vLevel, const std::string& vKind, int vItem);
  static constexpr int VideosPerLevel = 5;  // three on the first page, two on the second
  static constexpr int AudiosPerLevel = 3;

  MenuBuilder(const CourseDescription& vCourse, PictureMaker& vPictures, SoundMaker& vSounds);

  ModuleFile build();
  ModuleFile videoPlayer();

 private:
  std::string picture(const std::string& vName, const std::string& vEmoji, double vSize);
  Json textButton(const std::string& vName, const std::string& vText, double vX, double vY,
                  double vW, double vH, unsigned vFace, double vFont = 30);
  Json iconButton(const std::string& vName, const std::string& vPicture, double vX, double vY,
                  double vSize, unsigned vFace);
  Json errorBox(double vX, double vY);

  Json launch();
  Json loading(bool vPortrait);
  Json map();
  Json activityPopup();
  Json mediaPopup();
  Json generalPopup();
  Json videoScreen();
  Json forms();
  Json keyboard();
  Json hintBox();
  Json countryGroup(double vX, double vY);
  Json::Array field(const std::string& vName, const std::string& vLabel, double vX, double vY,
                    double vW, int vTab);

  const CourseDescription& mCourse;
  PictureMaker& mPictures;
  SoundMaker& mSounds;
  ModuleFile* mModule = nullptr;
};
