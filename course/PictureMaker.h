// Makes the course's pictures: colour emoji drawn by the runtime's renderer (pango with the
// colour emoji font) on a transparent square, saved as PNG in the cache.
#pragma once

#include <map>
#include <string>

#include "FileCache.h"

class PictureMaker {
 public:
  static constexpr const char* EmojiFont = "Noto Color Emoji";

  explicit PictureMaker(FileCache& vCache) : mCache(vCache) {}

  // A vSize x vSize picture of vEmoji (one emoji or a few in a row), as large as fits.
  std::string emoji(const std::string& vEmoji, int vSize);

  // Draws every asked picture that is not in the cache yet; returns how many it drew.
  int make();

 private:
  struct Request {
    std::string emoji;
    int size = 0;
  };
  static void draw(const Request& vRequest, const std::string& vPath);

  FileCache& mCache;
  std::map<std::string, Request> mRequests;  // by cached PNG
};
