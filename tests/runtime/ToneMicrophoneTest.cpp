// The stand-in microphone: its check, and takes written whole as WAV files under their names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestDriver.h"
#include "ToneMicrophone.h"
#include "cBase.h"
#include "cObject.h"

namespace fs = std::filesystem;

namespace {

struct Heard : cObject {
  std::vector<std::pair<std::string, Value>> heard;
  bool fOnSignal(cObject*, const std::string& vSignal, const Value& vData) override {
    heard.emplace_back(vSignal, vData);
    return true;
  }
};

std::string bytesOf(const fs::path& vPath) {
  std::ifstream in(vPath, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ToneMicrophone, ChecksThatPrivateStorageTakesAFile) {
  TestDriver d;
  ToneMicrophone mic;
  EXPECT_EQ(mic.check(d.storage()), cBase::SetupMic_Success);
  // A folder that cannot be made: its place is taken by a file.
  std::ofstream(d.storage() + "/plain") << "x";
  EXPECT_EQ(mic.check(d.storage() + "/plain/below"), cBase::SetupMic_ErrorLocalStorage);
}

TEST(ToneMicrophone, ATakeIsAShortToneWrittenWholeWhenItEnds) {
  TestDriver d;
  d.runtime().setMic(std::make_unique<ToneMicrophone>());
  Heard r;
  cSys::fStartMic(&r, cBase::Signal_SetupMic);
  d.settle();
  ASSERT_EQ(r.heard.size(), 1u);
  EXPECT_EQ(r.heard[0].second.asInt(), cBase::SetupMic_Success);
  cSys::fStartMic(&r, "Recorded", "take.wav", 5000);
  // Nothing is on disk while the take runs.
  EXPECT_FALSE(fs::exists(d.storage() + "/take.wav"));
  d.advance(5000);
  ASSERT_EQ(r.heard.back().first, "Recorded");
  const std::string wav = bytesOf(d.storage() + "/take.wav");
  ASSERT_GE(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 4), "WAVE");
  EXPECT_EQ(wav.size(), 44u + 2u * ToneMicrophone::Rate * ToneMicrophone::ToneMs / 1000);
  EXPECT_FALSE(fs::exists(d.storage() + "/take.wav.part"));
  // A new take of the same name replaces the old one once it ends.
  cSys::fStartMic(&r, "Recorded", "take.wav", 5000);
  cSys::fEndMic();
  EXPECT_EQ(bytesOf(d.storage() + "/take.wav"), wav);
}

}  // namespace
