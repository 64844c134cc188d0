// Builds one find activity module: its parts ("mcPart_<n>_<type>") with options, questions,
// feedback clips and score board, the introductions and result messages of "mcMessages", the
// in-activity menu, and the spoken questions and feedback sounds.
#pragma once

#include <string>
#include <vector>

#include "CourseDescription.h"
#include "ModuleFile.h"
#include "PictureMaker.h"
#include "SoundMaker.h"

class ActivityBuilder {
 public:
  static constexpr const char* ClassName = "cHintFind";
  static constexpr int PictureSize = 150;

  ActivityBuilder(PictureMaker& vPictures, SoundMaker& vSounds);

  ModuleFile build(const CourseActivity& vActivity);

 private:
  struct Card {
    double x = 0, y = 0, w = 0, h = 0;
  };
  struct PartContext {
    ModuleFile* module = nullptr;
    const CourseActivity* activity = nullptr;
    std::string type;
    int index = 0;
    std::vector<CourseWord> words;  // the part's options, in screen order
  };

  Json checkPart(PartContext& vPart);
  Json keyedPart(PartContext& vPart);  // Check2 and Check3: numbered questions, lettered options
  Json comboPart(PartContext& vPart);
  Json scoreboard(ModuleFile& vModule) const;
  Json messages(ModuleFile& vModule, const CourseActivity& vActivity);
  Json::Array menu(ModuleFile& vModule);

  std::string picture(ModuleFile& vModule, const CourseWord& vWord);
  void sound(PartContext& vPart, const std::string& vWhat, const std::string& vKey,
             const std::string& vText);
  std::string highlight(ModuleFile& vModule, const std::string& vName, const Card& vCard,
                        bool vRight);
  Json::Array feedback(ModuleFile& vModule, const std::string& vName,
                       const std::vector<Card>& vCards, bool vRight, int vFrames);
  static std::vector<Card> grid(int vCount, double vW, double vH, double vTop);
  static std::string instruction(const std::string& vType);

  PictureMaker& mPictures;
  SoundMaker& mSounds;
  std::string mCorrect, mWrong, mTryAgain;
};
