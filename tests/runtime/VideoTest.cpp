// Video playback on the virtual clock: a fixture of solid colours (red, green, blue, white, half
// a second each, 10 frames a second, with sound) decoded for real, from a file and over HTTP.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "BackendScene.h"
#include "VideoReader.h"

namespace fs = std::filesystem;

namespace {
// Plays a fixture through a VideoStream onto a 64 by 48 screen and checks pixels, status codes and
// time. Each step advances the driver's virtual clock and then renders, so a test chooses which
// moment of the video it looks at. The Video fixture copies the file into the course folder and
// attaches the stream to the screen; VideoOverHttp adds a local server for that folder. The last
// test leaves the stream out and calls a VideoReader from two real threads.
const std::string kFixture = std::string(OVAN_TEST_DATA) + "/fixtures/colours.flv";

struct Colour {
  const char* name;
  int r, g, b;
};
constexpr Colour kRed{"red", 255, 0, 0}, kGreen{"green", 0, 255, 0}, kBlue{"blue", 0, 0, 255},
    kWhite{"white", 255, 255, 255}, kBlack{"black", 0, 0, 0};

// Hears the stream's status codes and metadata.
struct Listener : cObject {
  std::vector<std::string> codes;
  Json meta;
  bool fOnSignal(cObject*, const std::string& vSignal, const Value& vData) override {
    if (vSignal == "Status") codes.push_back(vData.asText());
    if (vSignal == "Meta") meta = vData.asJson();
    return true;
  }
  int count(const std::string& vCode) const {
    return static_cast<int>(std::count(codes.begin(), codes.end(), vCode));
  }
};

class Video : public ::testing::Test {
 protected:
  BackendScene scene{R"([{"name": "screen", "type": "video", "width": 64, "height": 48}])", 64, 48};
  Listener listener;
  std::shared_ptr<VideoStream> stream;

  void SetUp() override {
    // The copy is needed because a video outside the course folder ends in NotFound, as
    // BadInputEndsInNotFound checks.
    fs::copy_file(kFixture, scene.driver.courseFolder() + "/colours.flv");
    stream = cSys::fNewVideoStream(&listener, "Status", "Meta");
    stream->attach(scene.find("screen"));
  }
  void TearDown() override {
    // The stream was given a plain pointer to the listener, so it is let go while the listener
    // still exists.
    stream.reset();
    cSys::fForget(&listener);
  }
  std::string local(const std::string& vName) { return scene.driver.courseFolder() + "/" + vName; }
  void advance(double vMs) {
    scene.driver.advance(vMs);
    scene.driver.runtime().render();
  }
  // The picture's middle within a tolerance: the codec's colours are near, not exact.
  void expectColour(const Colour& vColour) {
    // Any two of the five colours differ by 255 in at least one channel, so a tolerance of 40
    // cannot take one for another.
    std::uint32_t p = scene.pixel(32, 24);
    EXPECT_NEAR(red(p), vColour.r, 40) << vColour.name;
    EXPECT_NEAR(green(p), vColour.g, 40) << vColour.name;
    EXPECT_NEAR(blue(p), vColour.b, 40) << vColour.name;
  }
};
}  // namespace

TEST_F(Video, ShowsEachColourAtItsTimeAndStopsOnce) {
  stream->play(local("colours.flv"));
  // No time passes, yet the metadata must have arrived by the end of this step.
  advance(0);
  EXPECT_EQ(listener.meta["width"].asNumber(), 64);
  EXPECT_EQ(listener.meta["height"].asNumber(), 48);
  EXPECT_NEAR(listener.meta["duration"].asNumber(), 2.0, 0.25);
  // The steps add up to 250, 750, 1250 and 1750 ms, the middle of each colour's half second.
  const std::pair<double, Colour> timeline[] = {
      {250, kRed}, {500, kGreen}, {500, kBlue}, {500, kWhite}};
  for (const auto& [ms, colour] : timeline) {
    advance(ms);
    expectColour(colour);
  }
  EXPECT_EQ(listener.count(VideoStream::Status_PlayStop), 0);
  // This goes to 2750 ms, past the end: the stop is told once, the time stays at the end and the
  // last picture remains.
  advance(1000);
  EXPECT_EQ(listener.count(VideoStream::Status_PlayStart), 1);
  EXPECT_EQ(listener.count(VideoStream::Status_PlayStop), 1);
  EXPECT_NEAR(stream->time(), 2.0, 0.25);
  expectColour(kWhite);
}

TEST_F(Video, PausesResumesAndSeeks) {
  stream->play(local("colours.flv"));
  advance(250);
  stream->pause();
  advance(1000);
  expectColour(kRed);
  EXPECT_NEAR(stream->time(), 0.25, 0.02);
  stream->resume();
  // Playback goes on from 0.25 s, not from the 1.25 s the clock has run, so this reaches 0.75 s.
  advance(500);
  expectColour(kGreen);
  stream->pause();
  // A seek during a pause has to change the picture without a resume.
  stream->seek(1.25);
  advance(20);
  expectColour(kBlue);
  stream->seek(0.1);
  advance(20);
  expectColour(kRed);
  stream->resume();
  // From the seek to 0.1 s this leads to 1.8 s, inside the white part.
  advance(1700);
  expectColour(kWhite);
  // The four codes must follow each other directly, though others may come before and after them.
  std::vector<std::string> want = {VideoStream::Status_Paused, VideoStream::Status_Resumed,
                                   VideoStream::Status_Paused, VideoStream::Status_SeekDone};
  auto& c = listener.codes;
  EXPECT_NE(std::search(c.begin(), c.end(), want.begin(), want.end()), c.end())
      << testing::PrintToString(c);
  advance(1000);
  EXPECT_EQ(listener.count(VideoStream::Status_PlayStop), 1);
}

TEST_F(Video, BeforeTheFirstPictureTheScreenIsBlack) {
  advance(0);
  expectColour(kBlack);
}

TEST_F(Video, BadInputEndsInNotFound) {
  std::ifstream in(kFixture, std::ios::binary);
  std::string whole((std::istreambuf_iterator<char>(in)), {});
  std::ofstream(local("cut.flv"), std::ios::binary) << whole.substr(0, whole.size() / 2);
  std::ofstream(local("noise.flv"), std::ios::binary) << std::string(5000, '\x42');
  // This is a whole, playable video beside the course folder, so the two cases that reach it are
  // refused for its place, not its content.
  fs::path outside = fs::path(scene.driver.courseFolder()).parent_path() / "outside.flv";
  fs::copy_file(kFixture, outside);
  const std::string cases[] = {local("cut.flv"),
                               local("noise.flv"),
                               local("missing.flv"),
                               outside.string(),
                               local("../outside.flv"),
                               "concat:" + local("colours.flv"),
                               "subfile,,start,0,end,0,,:" + local("colours.flv"),
                               "udp://127.0.0.1:9"};
  for (const auto& url : cases) {
    // One stream plays all the cases; clearing the codes makes each count belong to a single
    // address.
    listener.codes.clear();
    stream->play(url);
    // Longer than the fixture's two seconds, so a case that did play through would show up as a
    // PlayStop.
    advance(3000);
    EXPECT_EQ(listener.count(VideoStream::Status_NotFound), 1) << url;
    EXPECT_EQ(listener.count(VideoStream::Status_PlayStop), 0) << url;
  }
}

TEST_F(Video, ClosingOrDroppingMidwayEndsTheReader) {
  stream->play(local("colours.flv"));
  advance(300);
  stream->close();
  // The clock passes the point where the video would have ended, and no PlayStop may come after a
  // close.
  advance(3000);
  EXPECT_EQ(listener.count(VideoStream::Status_PlayStop), 0);
  stream->play(local("colours.flv"));
  advance(300);
  stream.reset();
  advance(3000);
  // Red was showing at 300 ms, and it stays on the screen after the stream is dropped.
  expectColour(kRed);
}

namespace {
class VideoOverHttp : public Video {
 protected:
  void SetUp() override {
    Video::SetUp();
    // The server answers byte ranges from the folder, as the course service does.
    ASSERT_TRUE(server.set_mount_point("/media", scene.driver.courseFolder()));
    // Binding comes before the thread starts, so the port is known by the time a test builds an
    // address. The listen call blocks until the server is stopped, hence the thread.
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
  }
  void TearDown() override {
    // The stream goes first, while the server still answers. Stopping the server then lets the
    // listen call return, without which the join would wait for ever.
    Video::TearDown();
    server.stop();
    thread.join();
  }
  std::string url(const std::string& vPath) const {
    return "http://127.0.0.1:" + std::to_string(port) + vPath;
  }
  httplib::Server server;
  std::thread thread;
  int port = 0;
};
}  // namespace

TEST_F(VideoOverHttp, StreamsAndSeeks) {
  stream->play(url("/media/colours.flv"));
  advance(600);
  expectColour(kGreen);
  stream->seek(1.8);
  advance(20);
  expectColour(kWhite);
  advance(1000);
  EXPECT_EQ(listener.count(VideoStream::Status_PlayStop), 1);
}

TEST_F(VideoOverHttp, AMissingVideoEndsInNotFound) {
  stream->play(url("/media/none.flv"));
  advance(500);
  EXPECT_EQ(listener.count(VideoStream::Status_NotFound), 1);
}

// The mixer's side takes the sound whatever the loop does meanwhile: a buffer of silence in the
// middle of the video's tone is a gap the child hears and a jump of the picture's clock.
TEST(VideoSound, NoBufferIsLeftSilentWhileTheLoopTakesPictures) {
  VideoReader reader("file:" + kFixture, false, 22050, 1, 10);
  reader.waitOpened();
  // Takes pictures until the reader has left the Reading state, so a silent buffer later on cannot
  // be blamed on sound that was not decoded yet.
  while (!reader.soundDrained() && reader.status() == VideoReader::Status::Reading)
    reader.pictureAt(0, true);
  ASSERT_EQ(reader.status(), VideoReader::Status::Ended);
  reader.setSoundRunning(true);
  std::atomic<bool> done{false};
  // Asks for pictures without a break to compete with mixInto below. Nothing before the join may
  // return early, since destroying a thread that is still joinable ends the program.
  std::thread loop([&] {
    while (!done) reader.pictureAt(1e9, false);
  });
  int silent = 0, mixed = 0;
  // The fixture's tone runs from 0.034 s to 2.05 s.
  while (!reader.soundDrained() && reader.soundTime() < 2.0) {
    std::int16_t buffer[64] = {};
    reader.mixInto(buffer, 64, 1);
    // Buffers up to 0.05 s may hold the silence before the tone, and the loop's limit of 2.0 s
    // stops short of the tone's end.
    if (reader.soundTime() < 0.05) continue;
    ++mixed;
    // A buffer is silent only if all 64 samples are zero; single zeros occur in a tone as well.
    silent += std::all_of(std::begin(buffer), std::end(buffer), [](std::int16_t v) { return !v; });
  }
  done = true;
  loop.join();
  // Without enough buffers compared, a silent count of zero would prove nothing.
  EXPECT_GT(mixed, 500);
  EXPECT_EQ(silent, 0) << "of " << mixed << " buffers";
}
