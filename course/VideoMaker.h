// Makes the course's videos with ffmpeg: pictures one after the other, each for a fixed time
// with its word spoken, in FLV with H.264 and AAC, a key frame every second and a key frame
// index, so that streaming and seeking read little. Asked first, made after the sounds.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "FileCache.h"
#include "ProcessRunner.h"

class VideoMaker {
 public:
  // How long each picture shows: the caption timeline counts on it.
  static constexpr double SecondsPerPicture = 2;
  static constexpr int Width = 640, Height = 360, FrameRate = 24;

  struct Shot {
    std::string picture;  // a cached PNG
    std::string speech;   // a cached MP3
  };

  explicit VideoMaker(FileCache& vCache) : mCache(vCache) {}

  // The cached video of vShots.
  std::string video(const std::vector<Shot>& vShots);
  // Makes every asked video not in the cache yet; returns how many it made.
  int make(const ProcessRunner& vRunner);

 private:
  static ProcessRunner::Command command(const std::vector<Shot>& vShots, const std::string& vOut);

  FileCache& mCache;
  std::map<std::string, std::vector<Shot>> mVideos;  // by cached FLV
};
