// Modules are built in memory first, so that every picture and sound they ask for is known
// before the makers run; then the folder is written from scratch.
#include "CourseBuilder.h"

#include <chrono>
#include <filesystem>
#include <vector>

#include "ActivityBuilder.h"
#include "CourseDescription.h"
#include "FileCache.h"
#include "MediaMaker.h"
#include "MenuBuilder.h"
#include "PictureMaker.h"
#include "ProcessRunner.h"
#include "SoundMaker.h"
#include "VideoMaker.h"

namespace fs = std::filesystem;

CourseBuilder::Figures CourseBuilder::run() {
  auto start = std::chrono::steady_clock::now();
  CourseDescription course = CourseDescription::load(mOptions.description);
  FileCache cache(mOptions.cache);
  PictureMaker pictures(cache);
  SoundMaker sounds(cache, course.voice);

  std::vector<ModuleFile> modules;
  MenuBuilder menu(course, pictures, sounds);
  modules.push_back(menu.build());
  modules.push_back(menu.videoPlayer());
  VideoMaker videos(cache);
  ActivityBuilder activities(pictures, sounds, videos);
  for (const auto& a : course.activities()) modules.push_back(activities.build(a));
  MediaMaker media(cache, pictures, sounds);
  media.plan(course);

  Figures figures;
  figures.picturesMade = pictures.make();
  figures.soundsMade = sounds.make(ProcessRunner(mOptions.jobs));
  // Videos speak the sounds just made.
  figures.videosMade = videos.make(ProcessRunner(mOptions.jobs));
  figures.mediaMade = media.make(ProcessRunner(mOptions.jobs));

  // Made afresh, so that an activity taken out of the description leaves nothing behind.
  fs::remove_all(mOptions.output);
  fs::create_directories(mOptions.output);
  for (const auto& m : modules) {
    m.write(mOptions.output);
    figures.assets += m.assetCount();
  }
  media.place(mOptions.output);
  figures.modules = static_cast<int>(modules.size());
  figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return figures;
}
