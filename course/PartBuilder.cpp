// What every part builder shares: the words' pictures and the part's spoken sounds.
#include "PartBuilder.h"

#include "Theme.h"

std::string PartBuilder::picture(ModuleFile& vModule, const CourseWord& vWord) {
  std::string name = "Picture_" + vWord.key;
  vModule.addPicture(name, mPictures.emoji(vWord.emoji, Theme::PictureSize), Theme::PictureSize);
  return name;
}

void PartBuilder::sound(Context& vPart, const std::string& vWhat, const std::string& vKey,
                        const std::string& vText) {
  vPart.module->addSound(
      vPart.type + "_" + std::to_string(vPart.index) + "_" + vWhat + "_" + vKey + ".mp3",
      mSounds.speech(vText));
}
