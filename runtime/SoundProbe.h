// The playing time of a sound file (MP3, OGG, WAV), read from the file's headers and kept per file.
#pragma once

#include <map>
#include <string>

class SoundProbe {
 public:
  // Milliseconds; throws Error naming the file when it is no sound.
  double duration(const std::string& vPath);

 private:
  std::map<std::string, double> mCache;
};
