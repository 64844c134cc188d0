// One part type's artwork: a part builder makes the clip "mcPart_<n>_<type>" with what the
// activity class looks up in it, and the sounds the part plays. The registry PartBuilders
// holds one builder per type.
#pragma once

#include <string>
#include <vector>

#include "CourseDescription.h"
#include "Json.h"
#include "ModuleFile.h"
#include "PictureMaker.h"
#include "SoundMaker.h"

class PartBuilder {
 public:
  // The part being built.
  struct Context {
    ModuleFile* module = nullptr;
    const CourseActivity* activity = nullptr;
    std::string type;
    int index = 0;
    std::vector<CourseWord> words;  // the part's options, in screen order
  };

  PartBuilder(PictureMaker& vPictures, SoundMaker& vSounds)
      : mPictures(vPictures), mSounds(vSounds) {}
  virtual ~PartBuilder() = default;

  // The part's clip, without its name.
  virtual Json build(Context& vPart) = 0;
  // The line of the banner that introduces a part of type vType.
  virtual std::string instruction(const std::string& vType) const = 0;
  // How many of the unit's words a part of type vType offers; 0 for all of them.
  virtual std::size_t optionLimit(const std::string&) const { return 0; }
  // The name of the part's clip in the module: "mcPart_<n>_<type>" as a rule.
  virtual std::string childName(const Context& vPart) const {
    return clipName(vPart.type, vPart.index);
  }
  // The module's own children that parts of this type need ("pbSkip"), drawn over the parts;
  // the module takes each name once.
  virtual Json::Array moduleChildren(ModuleFile&) { return {}; }
  // The name of the clip a part becomes; a game of questions without parts names its own.
  virtual std::string clipName(const std::string& vType, int vIndex) const {
    return "mcPart_" + std::to_string(vIndex) + "_" + vType;
  }
  // The label of "mcMessages" whose message introduces the part.
  virtual std::string introLabel(const std::string&, int vIndex) const {
    return "Start_" + std::to_string(vIndex);
  }
  // The label of a message the class plays after its last question ("Summary"), or none.
  virtual std::string closingLabel() const { return ""; }

 protected:
  // The word's picture as the bitmap symbol "Picture_<key>" of Theme::PictureSize.
  std::string picture(ModuleFile& vModule, const CourseWord& vWord);
  // A selectable card of vW x vH showing the word's picture, with its word under it when
  // vCaption.
  Json pictureCard(ModuleFile& vModule, const CourseWord& vWord, double vW, double vH,
                   bool vCaption);
  // The spoken sound "<type>_<n>_<vWhat>_<vKey>.mp3" of the part.
  void sound(Context& vPart, const std::string& vWhat, const std::string& vKey,
             const std::string& vText);

  PictureMaker& mPictures;
  SoundMaker& mSounds;
};
