// Builds one activity module: the page, its parts ("mcPart_<n>_<type>", each made by the
// builder of its type), the introductions and result messages of "mcMessages", the
// in-activity menu and the feedback sounds every part shares.
#pragma once

#include <string>

#include "CourseDescription.h"
#include "ModuleFile.h"
#include "PartBuilders.h"
#include "PictureMaker.h"
#include "SoundMaker.h"

class ActivityBuilder {
 public:
  ActivityBuilder(PictureMaker& vPictures, SoundMaker& vSounds);

  ModuleFile build(const CourseActivity& vActivity);

 private:
  Json messages(ModuleFile& vModule, const CourseActivity& vActivity);
  Json::Array menu(ModuleFile& vModule);

  PictureMaker& mPictures;
  SoundMaker& mSounds;
  PartBuilders mParts;
  std::string mCorrect, mWrong, mTryAgain;
};
