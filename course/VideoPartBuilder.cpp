// The area is a framed box of the video's shape; the captions run one word per picture, at the
// module's frame rate for as long as the video shows that picture.
#include "VideoPartBuilder.h"

#include <filesystem>

#include "Art.h"
#include "ArtPieces.h"
#include "Theme.h"

namespace {
// The same 640 by 360 as VideoMaker's Width and Height, so keep them in step.
constexpr double AreaX = 192, AreaY = 150, AreaW = 640, AreaH = 360;
constexpr double SkipSize = 110;
}  // namespace

Json VideoPartBuilder::build(Context& p) {
  ModuleFile& m = *p.module;
  std::vector<VideoMaker::Shot> shots;
  // 2 seconds at 24 frames make 48 frames a picture, so four words give a caption clip of 192
  // frames.
  const int perPicture = static_cast<int>(VideoMaker::SecondsPerPicture * VideoMaker::FrameRate);
  const int frames = perPicture * static_cast<int>(p.words.size());
  Json::Array captions;
  for (std::size_t i = 0; i < p.words.size(); ++i) {
    const CourseWord& w = p.words[i];
    // speech() only registers the text and returns its path; the sound has to be made before the
    // video that reads it.
    shots.push_back({mPictures.emoji(w.emoji, 320), mSounds.speech(w.text)});
    // Frames count from 1 and the spans include both ends: the first word has 1 to 48, the second
    // 49 to 96, without gap or overlap.
    const int from = 1 + static_cast<int>(i) * perPicture;
    captions.push_back(Art::span(
        Art::at(Art::text(w.text, AreaW, Art::lineHeight(40), {40, Theme::Purple, true, "center"}),
                0, 0),
        from, from + perPicture - 1));
  }
  const std::string id = std::filesystem::path(m.path()).filename().string();
  // The part's index keeps the videos of several parts of one module apart.
  m.addFile(mVideos.video(shots), id + "_Video_" + std::to_string(p.index) + ".flv");
  Json area = Art::named(
      Art::at(Art::clip(1, {Art::shape(Art::roundRect(0, 0, AreaW, AreaH, 0), Theme::White, 1)}),
              AreaX, AreaY),
      "mcVideoHolder");
  Json frame = Art::outline(Art::roundRect(AreaX - 6, AreaY - 6, AreaW + 12, AreaH + 12, 18),
                            Theme::Purple, 6);
  Json sub = Art::named(
      Art::at(Art::clipOnce(frames, std::move(captions)), AreaX, AreaY + AreaH + 24), "mcSub");
  return Art::clip(1, {frame, area, sub});
}

// The icon is added to the module first, because the button refers to it by name. The button lands
// in the lower right corner, at 902, 650.
Json::Array VideoPartBuilder::moduleChildren(ModuleFile& vModule) {
  vModule.addPicture("Icon_Skip", mPictures.emoji("⏭️", 60), 60);
  Art::ButtonLook skip;
  skip.width = SkipSize;
  skip.round = true;
  skip.face = Theme::Orange;
  skip.picture = "Icon_Skip";
  skip.pictureSize = 60;
  return {Art::named(Art::at(Art::button(vModule, skip), Theme::StageWidth - SkipSize - 12,
                             Theme::StageHeight - SkipSize - 8),
                     "pbSkip")};
}
