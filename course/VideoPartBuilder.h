// "Video" and "Video2" parts: the area "mcVideoHolder" where the unit's video shows (its
// pictures one after the other, each word spoken) and the caption timeline "mcSub" in step with
// it; the video is the file "<id>_Video_<n>.flv" beside the module. "Video" parts have the
// module's "pbSkip".
#pragma once

#include "PartBuilder.h"
#include "VideoMaker.h"

class VideoPartBuilder : public PartBuilder {
 public:
  VideoPartBuilder(PictureMaker& vPictures, SoundMaker& vSounds, VideoMaker& vVideos)
      : PartBuilder(vPictures, vSounds), mVideos(vVideos) {}

  Json build(Context& vPart) override;
  std::string instruction(const std::string&) const override {
    return "Watch and listen! Tap the video to stop it.";
  }
  std::size_t optionLimit(const std::string&) const override { return 4; }
  Json::Array moduleChildren(ModuleFile& vModule) override;

 private:
  VideoMaker& mVideos;
};
