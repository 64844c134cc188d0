// Playing times read from real sound files: WAV as the runtime's own recorder writes it, and MP3
// and Ogg as an encoder makes them (with and without a frame count in the MP3's first frame).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Error.h"
#include "SoundProbe.h"
#include "TestDriver.h"

namespace fs = std::filesystem;

namespace {

class SoundProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("ovan-probe-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // A 1.7 s tone encoded by ffmpeg with vArgs into vName; false when there is no ffmpeg.
  bool encode(const std::string& vName, const std::string& vArgs) {
    std::string cmd = "ffmpeg -v error -nostdin -y -f lavfi -i sine=frequency=440:duration=1.7 " +
                      vArgs + " '" + (dir / vName).string() + "' 2>/dev/null";
    return std::system(cmd.c_str()) == 0;
  }
  fs::path dir;
};

TEST_F(SoundProbeTest, WavLastsItsDataAtItsByteRate) {
  TestDriver::writeWav((dir / "a.wav").string(), 300);
  EXPECT_NEAR(SoundProbe().duration((dir / "a.wav").string()), 300, 0.5);
}

TEST_F(SoundProbeTest, EncodedFilesLastTheirToneAndTheEncodersFrames) {
  if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffmpeg";
  // An MP3 holds whole frames of 1152 (or 576) samples, with the encoder's delay and padding.
  struct Case {
    const char* name;
    const char* args;
    double low, high;
  } cases[] = {
      {"cbr.mp3", "-c:a libmp3lame -b:a 128k", 1700, 1780},
      {"vbr.mp3", "-c:a libmp3lame -q:a 4", 1700, 1780},
      {"bare.mp3", "-c:a libmp3lame -write_xing 0 -id3v2_version 0", 1700, 1780},
      {"mpeg2.mp3", "-ar 16000 -c:a libmp3lame -write_xing 0", 1700, 1820},
      {"mpeg25.mp3", "-ar 8000 -c:a libmp3lame", 1700, 1900},
      {"stereo.wav", "-ac 2", 1699, 1701},
      {"vorbis.ogg", "-c:a libvorbis", 1699, 1701},
      {"opus.ogg", "-c:a libopus", 1699, 1701},
  };
  SoundProbe probe;
  for (const auto& c : cases) {
    if (!encode(c.name, c.args)) {
      ADD_FAILURE() << "ffmpeg could not make " << c.name;
      continue;
    }
    double ms = probe.duration((dir / c.name).string());
    EXPECT_GE(ms, c.low) << c.name;
    EXPECT_LE(ms, c.high) << c.name;
  }
}

TEST_F(SoundProbeTest, WhatIsNoSoundThrows) {
  std::ofstream(dir / "text.mp3") << "no sound in here";
  std::ofstream(dir / "empty.wav");
  SoundProbe probe;
  for (const char* name : {"text.mp3", "empty.wav", "missing.mp3"})
    EXPECT_THROW(probe.duration((dir / name).string()), Error) << name;
}

}  // namespace
