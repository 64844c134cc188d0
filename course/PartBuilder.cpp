// What every part builder shares: the words' pictures and the part's spoken sounds.
#include "PartBuilder.h"

#include "Art.h"
#include "TextFit.h"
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

Json PartBuilder::pictureCard(ModuleFile& vModule, const CourseWord& vWord, double vW, double vH,
                              bool vCaption) {
  Art::ButtonLook look;
  look.width = vW;
  look.height = vH;
  look.face = Theme::White;
  look.selected = Theme::Mint;
  look.selectable = true;
  look.caption = Theme::Ink;
  look.picture = picture(vModule, vWord);
  look.pictureSize = Theme::PictureSize;
  look.captionBelow = vCaption;
  look.text = vCaption ? vWord.text : "";
  look.fontSize = TextFit::size(vWord.text, vW - 8, 28, 14);
  return Art::button(vModule, look);
}
