// Makes the level media the menu's media pop-up offers: per level, videos of the units' words
// (each picture with its word written under it and spoken) and audio pieces (a song, a chant and
// a story over a still picture of the things they name), as FLV files under media/.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "CourseDescription.h"
#include "FileCache.h"
#include "PictureMaker.h"
#include "ProcessRunner.h"
#include "SoundMaker.h"

class MediaMaker {
 public:
  // Small and slow, as stills need no more: the course is built on two cores in CI.
  static constexpr int Width = 640, Height = 360, FrameRate = 8;
  // An audio piece's picture stands still.
  static constexpr int StillFrameRate = 2;
  static constexpr double SecondsPerWord = 2;
  static constexpr double MinVideoSeconds = 12;
  static constexpr double AudioSeconds = 16;
  static constexpr int WordsPerAudio = 4;
  // Where the built course keeps them, as the service serves them under "/ovanmedia/".
  static constexpr const char* Folder = "media";

  MediaMaker(FileCache& vCache, PictureMaker& vPictures, SoundMaker& vSounds)
      : mCache(vCache), mPictures(vPictures), mSounds(vSounds) {}

  // Asks for the pictures and sounds of every level's media; made after the sounds.
  void plan(const CourseDescription& vCourse);
  // Makes every piece not in the cache yet; returns how many it made.
  int make(const ProcessRunner& vRunner);
  // Puts each piece at <course folder>/media/<media identifier>.flv.
  void place(const std::string& vCourseFolder) const;

  // The words of a level's video vItem: unit vItem's words, and for the last video the first two
  // of each unit.
  static std::vector<CourseWord> videoWords(const CourseLevel& vLevel, int vItem);

 private:
  struct Piece {
    std::string cached;  // the FLV
    ProcessRunner::Command command;
    std::map<std::string, std::string> texts;  // the files drawtext reads, by path
  };
  void planVideo(const std::string& vId, const CourseLevel& vLevel, int vItem);
  void planAudio(const std::string& vId, const CourseLevel& vLevel, int vItem);
  std::string textFile(Piece& vPiece, const std::string& vText) const;
  static void addEncoding(ProcessRunner::Command& vCommand, int vFrameRate);

  FileCache& mCache;
  PictureMaker& mPictures;
  SoundMaker& mSounds;
  std::map<std::string, Piece> mPieces;  // by media identifier
};
