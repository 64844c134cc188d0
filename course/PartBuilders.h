// The part builders by part type, and the part types each activity class plays: a new part
// type is its builder's file pair and one line of each table here.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PartBuilder.h"
#include "VideoMaker.h"

class PartBuilders {
 public:
  // The activity classes the course can build modules for, with the part types of each.
  static const std::map<std::string, std::vector<std::string>>& classes();
  static bool plays(const std::string& vClass, const std::string& vType);
  // Whether a part of vType ends by itself; one that does not ("Learn": the child goes on
  // with its "pbPart_<n>") needs a part after it.
  static bool endsByItself(const std::string& vType);
  // Whether vClass scores its parts; one that does not shows its result at "Result".
  static bool scored(const std::string& vClass);

  PartBuilders(PictureMaker& vPictures, SoundMaker& vSounds, VideoMaker& vVideos);

  // The builder of vType; an Error when there is none.
  PartBuilder& of(const std::string& vType) const;
  // The builder of vType in modules of vClass: the class's own where a class draws a type
  // unlike the others ("Check" typed on a keypad, or asked on a clock), else the type's.
  PartBuilder& of(const std::string& vClass, const std::string& vType) const;

 private:
  std::map<std::string, std::shared_ptr<PartBuilder>> mBuilders;
  std::map<std::pair<std::string, std::string>, std::shared_ptr<PartBuilder>> mClassBuilders;
};
