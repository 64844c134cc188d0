// The microphone and the mixer on SDL's disk audio driver: capture reads a known file, playback
// writes another, so the real backends run without a sound card.
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "Error.h"
#include "MixerSound.h"
#include "SdlMicrophone.h"
#include "TestDriver.h"
#include "cObject.h"

namespace fs = std::filesystem;

namespace {

struct MicReceiver : cObject {
  std::vector<std::pair<std::string, Value>> heard;
  bool fOnSignal(cObject*, const std::string& vSignal, const Value& vData) override {
    heard.emplace_back(vSignal, vData);
    return true;
  }
};

std::vector<std::int16_t> readSamples(const std::string& path, std::size_t skip) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> all((std::istreambuf_iterator<char>(in)), {});
  std::vector<std::int16_t> out;
  for (std::size_t i = skip; i + 1 < all.size(); i += 2)
    out.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(all[i]) |
                                            (static_cast<unsigned char>(all[i + 1]) << 8)));
  return out;
}

TEST(Microphone, RecordsAKnownSignalAndPlaysItBack) {
  TestDriver driver;
  fs::path dir = driver.storage();
  // A 440 Hz tone of five of the device's buffers as the microphone's input.
  std::vector<std::int16_t> tone(5 * 1024);
  for (std::size_t i = 0; i < tone.size(); ++i)
    tone[i] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440 * i / SdlMicrophone::Rate));
  std::string in = (dir / "in.raw").string(), out = (dir / "out.raw").string();
  std::ofstream(in, std::ios::binary)
      .write(reinterpret_cast<const char*>(tone.data()),
             static_cast<std::streamsize>(tone.size() * 2));
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILEIN", in.c_str(), 1);
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "2", 1);

  Runtime& rt = driver.runtime();
  auto mic = std::make_unique<SdlMicrophone>();
  SdlMicrophone* m = mic.get();
  rt.setMic(std::move(mic));
  MicReceiver r;
  cSys::fStartMic(&r, "SetupMic");
  driver.settle();
  ASSERT_EQ(r.heard.size(), 1u);
  EXPECT_EQ(r.heard[0].second.asInt(), cBase::SetupMic_Success);

  cSys::fStartMic(&r, "Recorded", "take.wav", 3000);
  // The driver reads the file in its own thread; wait (bounded) until it is all in.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (m->captured() < tone.size() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  ASSERT_GE(m->captured(), tone.size());
  driver.advance(3000);
  ASSERT_EQ(r.heard.back().first, "Recorded");
  auto samples = readSamples((dir / "take.wav").string(), 44);
  ASSERT_GE(samples.size(), tone.size());
  EXPECT_TRUE(std::equal(tone.begin(), tone.end(), samples.begin()));

  // Played back by its name through the mixer, whose end answers.
  auto sound = std::make_unique<MixerSound>();
  std::mutex lock;
  std::condition_variable ended;
  bool done = false;
  sound->setWake([&] {
    std::lock_guard<std::mutex> g(lock);
    done = true;
    ended.notify_all();
  });
  rt.setSound(std::move(sound));
  cSys::fStartSound(&r, "Played", "take.wav");
  {
    std::unique_lock<std::mutex> g(lock);
    ASSERT_TRUE(ended.wait_for(g, std::chrono::seconds(20), [&] { return done; }));
  }
  driver.settle();
  EXPECT_EQ(r.heard.back().first, "Played") << "the mixer's end, not the clock, ends the sound";
  rt.setSound(nullptr);
  auto played = readSamples(out, 0);
  int loud = 0;
  for (auto v : played) loud += std::abs(v) > 2000;
  EXPECT_GT(loud, 1000) << "the recording reached the output";
}

TEST(Microphone, SetupAnswersNoMicWithoutABackend) {
  TestDriver driver;
  MicReceiver r;
  cSys::fStartMic(&r, "SetupMic");
  driver.settle();
  ASSERT_EQ(r.heard.size(), 1u);
  EXPECT_EQ(r.heard[0].second.asInt(), cBase::SetupMic_ErrorNoMic);
  EXPECT_THROW(cSys::fStartMic(&r, "Recorded", "../x.wav", 100), Error);
}

}  // namespace
