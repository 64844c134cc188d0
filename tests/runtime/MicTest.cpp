// The microphone and the mixer on SDL's disk audio driver: capture reads a known file, playback
// writes another, so the real backends run without a sound card.
#include <gtest/gtest.h>

#include <algorithm>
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

// Runs SDL's capture and playback against files in place of a sound card and checks the signals
// that report how each went. Two kinds of time are at work: the audio backend moves on by itself,
// while the length of a recording and the delivery of signals follow the test driver. So the tests
// wait, with a time limit, for the backend to get far enough, then advance or settle the driver,
// and then look at the signals heard. The audio environment variables have to be set before a
// device is opened.
struct MicReceiver : cObject {
  std::vector<std::pair<std::string, Value>> heard;
  bool fOnSignal(cObject*, const std::string& vSignal, const Value& vData) override {
    heard.emplace_back(vSignal, vData);
    return true;
  }
};

// Reads little-endian 16-bit samples after skipping the given number of bytes; an odd last byte is
// dropped, and a file that cannot be opened gives no samples.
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
  // A delay of 2 ms per buffer lets the disk driver run faster than the sound would really play.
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
  // Only now may the clock reach the recording's 3000 ms: ended sooner, the file could lack the
  // end of the tone.
  driver.advance(3000);
  ASSERT_EQ(r.heard.back().first, "Recorded");
  auto samples = readSamples((dir / "take.wav").string(), 44);
  // The first 44 bytes, skipped above, are a plain WAV header. Capture may run on past the tone,
  // so the file may be longer; only the tone's 5120 samples are compared.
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
    // Waiting on the flag, not just the notification, also works when the sound ended before the
    // wait began.
    ASSERT_TRUE(ended.wait_for(g, std::chrono::seconds(20), [&] { return done; }));
  }
  driver.settle();
  EXPECT_EQ(r.heard.back().first, "Played") << "the mixer's end, not the clock, ends the sound";
  // The wake callback refers to locals that are destroyed before the driver, so the mixer must go
  // first.
  rt.setSound(nullptr);
  auto played = readSamples(out, 0);
  int loud = 0;
  // A sine with a peak of 8000 exceeds 2000 for about 84% of its length, some 4300 of 5120
  // samples, so asking for 1000 leaves ample room.
  for (auto v : played) loud += std::abs(v) > 2000;
  EXPECT_GT(loud, 1000) << "the recording reached the output";
}

TEST(Mixer, StreamsALongSoundAndDecodesAShortOneWholeBothEndedByTheMixer) {
  TestDriver driver;
  fs::path dir = driver.storage();
  fs::create_directories(dir);
  TestDriver::writeWav((dir / "music.wav").string(), 20000);
  TestDriver::writeWav((dir / "word.wav").string(), 400);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", (dir / "out.raw").string().c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "2", 1);

  Runtime& rt = driver.runtime();
  auto sound = std::make_unique<MixerSound>();
  MixerSound* mixer = sound.get();
  std::mutex lock;
  std::condition_variable ended;
  int ends = 0;
  sound->setWake([&] {
    std::lock_guard<std::mutex> g(lock);
    ++ends;
    ended.notify_all();
  });
  rt.setSound(std::move(sound));
  MicReceiver r;
  cSys::fStartSound(&r, "Music", "music.wav");
  cSys::fStartSound(&r, "Word", "word.wav");
  // Twenty seconds at the output's rate would be 3.5 MB decoded; the word is under 80 kB.
  EXPECT_GT(mixer->decodedBytes(), 0u);
  EXPECT_LT(mixer->decodedBytes(), 100000u);
  // Takes the total since the test began, not the number of new ends.
  auto waitEnds = [&](int n) {
    std::unique_lock<std::mutex> g(lock);
    return ended.wait_for(g, std::chrono::seconds(30), [&] { return ends >= n; });
  };
  auto heard = [&] {
    std::vector<std::string> out;
    for (const auto& [signal, _] : r.heard) out.push_back(signal);
    return out;
  };
  ASSERT_TRUE(waitEnds(1));
  driver.settle();
  // The word was started second but lasts 400 ms against 20 seconds, so it ends first.
  EXPECT_EQ(heard(), (std::vector<std::string>{"Word"}));
  ASSERT_TRUE(waitEnds(2));
  driver.settle();
  EXPECT_EQ(heard(), (std::vector<std::string>{"Word", "Music"}));

  // Stopped by the program, a streamed sound does not answer, and the next one streams again.
  cSys::fStartSound(&r, "Again", "music.wav");
  // The stopped sound must not add to the count of ends either, or the wait for a third could
  // finish before "Last" does.
  cSys::fEndSound(&r, "Again");
  cSys::fStartSound(&r, "Last", "music.wav");
  ASSERT_TRUE(waitEnds(3));
  driver.settle();
  EXPECT_EQ(heard(), (std::vector<std::string>{"Word", "Music", "Last"}));
  rt.setSound(nullptr);
}

TEST(Microphone, SetupAnswersNoMicWithoutABackend) {
  TestDriver driver;
  MicReceiver r;
  cSys::fStartMic(&r, "SetupMic");
  driver.settle();
  ASSERT_EQ(r.heard.size(), 1u);
  EXPECT_EQ(r.heard[0].second.asInt(), cBase::SetupMic_ErrorNoMic);
  // A name that climbs out of the folder throws at the call, even with no microphone, and is not
  // answered by a signal.
  EXPECT_THROW(cSys::fStartMic(&r, "Recorded", "../x.wav", 100), Error);
}

TEST(Sound, AFileTheMixerCannotDecodeIsLoggedOnceByItsName) {
  TestDriver driver;
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::string junk = driver.storage() + "/junk.wav";
  fs::create_directories(driver.storage());
  std::ofstream(junk, std::ios::binary) << "RIFF....WAVEnot a sound at all";
  MixerSound sound;
  EXPECT_EQ(sound.play(junk), -1);
  EXPECT_EQ(sound.play(junk), -1);
  const auto& trace = driver.runtime().traceLines();
  // Both plays fail, but the second must add no line. Only the start of a line is compared, so the
  // text after it is free to vary.
  auto told = std::count_if(trace.begin(), trace.end(), [&](const std::string& t) {
    return t.rfind("sound " + junk + " cannot be played", 0) == 0;
  });
  EXPECT_EQ(told, 1);
}

}  // namespace
