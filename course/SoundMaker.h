// Makes the course's MP3 sounds: spoken texts (espeak-ng, then ffmpeg), feedback chimes and the
// background music (ffmpeg's tone sources). Callers ask for sounds first and get their cached
// paths; make() then produces the missing ones, several at a time.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "CourseDescription.h"
#include "FileCache.h"
#include "ProcessRunner.h"

class SoundMaker {
 public:
  // A short tune: notes as frequencies in Hz (0 for a rest), each lasting vBeat seconds.
  struct Tune {
    std::vector<double> notes;
    double beat = 0.15;
    double volume = 0.35;
  };

  SoundMaker(FileCache& vCache, CourseVoice vVoice) : mCache(vCache), mVoice(std::move(vVoice)) {}

  // The spoken text.
  std::string speech(const std::string& vText);
  // The tune, then (when vText is not empty) the text spoken.
  std::string jingle(const Tune& vTune, const std::string& vText);
  // The tune repeated vRepeat times under a soft second voice an octave down.
  std::string music(const Tune& vTune, int vRepeat);

  // Makes every asked sound that is not in the cache yet; returns how many it made.
  int make(const ProcessRunner& vRunner);

 private:
  struct Speech {
    std::string text;
    std::string wav;  // made first, then encoded with the others in batches
  };
  std::string toneExpression(const Tune& vTune, double vOctave) const;
  std::string voiceRecipe() const;

  FileCache& mCache;
  CourseVoice mVoice;
  std::map<std::string, Speech> mSpeech;                 // by cached MP3
  std::map<std::string, ProcessRunner::Command> mTones;  // by cached MP3
};
