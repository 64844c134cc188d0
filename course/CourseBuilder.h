// Turns the course description into the sample course folder: the menu module, the video
// player's artwork and one module per activity, with their pictures and sounds, and the level
// media.
#pragma once

#include <string>

class CourseBuilder {
 public:
  struct Options {
    std::string description;  // course.json
    std::string output;       // the course folder, made afresh
    std::string cache;        // made pictures and sounds, kept between builds
    int jobs = 2;
  };
  struct Figures {
    int modules = 0;
    int picturesMade = 0;
    int soundsMade = 0;
    int videosMade = 0;
    int mediaMade = 0;  // the level media
    std::size_t assets = 0;
    double seconds = 0;
  };

  explicit CourseBuilder(Options vOptions) : mOptions(std::move(vOptions)) {}
  Figures run();

 private:
  Options mOptions;
};
