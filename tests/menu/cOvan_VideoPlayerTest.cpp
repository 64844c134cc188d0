// The video player headless on the virtual clock with real decoding: a video of solid colours
// (red, green, blue, white, half a second each) from the course folder and streamed from the
// real ovan-service on loopback; what the owner hears, and where the picture goes.
#include <gtest/gtest.h>

#include <filesystem>

#include "HeadlessDisplay.h"
#include "LoopbackService.h"
#include "SilentServer.h"
#include "TestDriver.h"
#include "cOvan_VideoPlayer.h"

namespace fs = std::filesystem;

namespace {
// Each colour lasts half a second, so a position in seconds tells the colour to expect: 0.6 s is
// green, 1.8 s is white.
const std::string kColours = std::string(OVAN_TEST_DATA) + "/fixtures/colours.flv";

// The owner: a module that keeps the player's signals.
class cVideoOwner : public cModule {
 public:
  // The stage module's JSON in SetUp names its class by this same string, and the class is
  // registered before that module starts.
  static inline const std::string ClassName = "cVideoOwner";
  using cModule::cModule;
  static cObject* fCreate(const ElementPtr& e) { return cModule::fCreate(e); }
  // Sorts signals before handing every one on to cModule. "Loaded" is tested apart from the chain
  // below it, so it both sets the artwork and lands in heard. "Update_Video_Progress" and "Start"
  // stay out of heard, and each progress report overwrites the one before.
  bool fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override {
    if (vSignal == "Loaded") artwork = vData.asElement();
    if (vSignal == "Update_Video_Progress")
      progress = vData.asJson();
    else if (vSignal != "Start")
      heard.push_back(vSignal);
    return cModule::fOnSignal(vTarget, vSignal, vData);
  }
  int count(const std::string& vSignal) const {
    return static_cast<int>(std::count(heard.begin(), heard.end(), vSignal));
  }
  std::vector<std::string> heard;
  Json progress;
  ElementPtr artwork;
};

// The threads of this process: a player's reader and the decoders' threads among them.
int threadCount() {
  // The process has threads of its own besides the player's, so tests compare this count with one
  // taken earlier and never with a fixed number.
  int n = 0;
  for ([[maybe_unused]] const auto& t : fs::directory_iterator("/proc/self/task")) ++n;
  return n;
}

class VideoPlayer : public ::testing::Test {
 protected:
  // The platform has to be a setting of the driver from its construction, so a fixture for another
  // platform passes it here rather than changing it in SetUp.
  explicit VideoPlayer(const std::string& vPlatform = "WIN") : d({{"platform", vPlatform}}) {}

  void SetUp() override {
    cSys::fAddDefinition<cVideoOwner>();
    auto screen = std::make_unique<HeadlessDisplay>(800, 600);
    // The raw pointer is taken before the move hands the display to the runtime; afterwards it
    // only serves to read pixels.
    display = screen.get();
    d.runtime().setDisplay(std::move(screen));
    fs::copy_file(kColours, d.courseFolder() + "/colours.flv");
    d.writeModule("VideoPlayer", R"({"version": 1, "class": "cOvan_VideoPlayer", "root": "Main",
      "symbols": {"Main": {"type": "clip", "children": [
        {"name": "xvideoDisplay", "type": "video", "width": 64, "height": 48}]}}})");
    d.startModule(R"({"version": 1, "class": "cVideoOwner", "root": "Main",
      "stage": {"width": 800, "height": 600},
      "symbols": {"Main": {"type": "clip", "children": [
        {"name": "mcVideoHolder", "symbol": "Area", "x": 100, "y": 50}]},
        "Area": {"type": "clip", "children": [
          {"type": "shape", "path": "M0 0 H640 V480 H0 Z", "fill": "#808080"}]}}})");
    owner = dynamic_cast<cVideoOwner*>(d.runtime().topModule());
    // Loads the player's artwork as a module of its own. The owner gets it with the "Loaded"
    // signal, so settle must run before a test calls makePlayer, which passes that artwork on.
    cSys::fStartLoader(owner, "Loaded", "VideoPlayer");
    d.settle();
  }
  // May be called more than once in a test: every player gets the same artwork, area and owner, so
  // the owner's counts run on from one player to the next unless heard is cleared.
  cOvan_VideoPlayer* makePlayer(bool vScale = true) {
    auto* holder = owner->fGetChild("mcVideoHolder").as<cMovieClip>();
    auto* player = new cOvan_VideoPlayer(owner->artwork, owner, holder, vScale);
    owner->fAddChild(Handle(player));
    return player;
  }
  // Rendering comes after the clock has moved, so the pixels that showing reads belong to the new
  // time.
  void advance(double vMs) {
    d.advance(vMs);
    d.runtime().render();
  }
  ::testing::AssertionResult showing(int vR, int vG, int vB, int vX = 420, int vY = 290) {
    // The default point is the middle of the area: 100 + 640 / 2 = 420 and 50 + 480 / 2 = 290.
    // Each channel may be off by up to 39, as decoded video need not give back the exact colour.
    std::uint32_t p = display->pixel(vX, vY);
    int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    if (std::abs(r - vR) < 40 && std::abs(g - vG) < 40 && std::abs(b - vB) < 40)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "shows " << r << "," << g << "," << b;
  }
  std::string local() const { return d.courseFolder() + "/colours.flv"; }

  TestDriver d;
  HeadlessDisplay* display = nullptr;
  cVideoOwner* owner = nullptr;
};
}  // namespace

TEST_F(VideoPlayer, LoadsReadyAtItsStartPlaysReportsAndEndsWithOneDone) {
  cOvan_VideoPlayer* player = makePlayer();
  player->fPauseVideo();
  EXPECT_EQ(player->pState(), "Idle") << "pausing before a load does nothing";
  // A seek before the load must leave no trace. Were it kept, play would begin near 1.0 s and the
  // check after 600 ms would find white at 1.6 s instead of green.
  player->fSeekVideo(0.5);
  player->fLoadVideo(local());
  advance(50);
  EXPECT_EQ(owner->count("Done"), 1);
  EXPECT_EQ(player->pState(), "LoadVideo");
  EXPECT_NEAR(player->pTotalTimes(), 2.0, 0.25);
  // Scaled to the area.
  EXPECT_DOUBLE_EQ(player->pX(), 100);
  EXPECT_DOUBLE_EQ(player->pW(), 640);
  player->fPlayVideo();
  EXPECT_FALSE(player->pPaused());
  EXPECT_FALSE(player->pStopped());
  advance(600);
  EXPECT_TRUE(showing(0, 255, 0));
  const double played = owner->progress["vPlayed"].asNumber();
  EXPECT_NEAR(played, 0.6, 0.05);
  // Both values must come from the same length that pTotalTimes gives: with 0.6 s played of 2.0 s,
  // progress is 0.3 and 1.4 s are left.
  EXPECT_NEAR(owner->progress["vProgress"].asNumber(), played / player->pTotalTimes(), 1e-9);
  EXPECT_NEAR(owner->progress["vLeft"].asNumber(), player->pTotalTimes() - played, 1e-9);
  EXPECT_GE(owner->count("Video_Playing"), 1);
  advance(3000);
  EXPECT_EQ(owner->count("Done"), 2) << "one at the load, one at the end";
  EXPECT_TRUE(player->pStopped());
  // The last report must stay in range even when the end is reached: progress no higher than 1,
  // time left never negative.
  EXPECT_LE(owner->progress["vProgress"].asNumber(), 1);
  EXPECT_GE(owner->progress["vLeft"].asNumber(), 0);
  EXPECT_EQ(owner->count("Video_Error"), 0);
}

TEST_F(VideoPlayer, StopWhilePlayingAnswersOneDone) {
  cOvan_VideoPlayer* player = makePlayer();
  player->fLoadVideo(local());
  advance(50);
  player->fPlayVideo();
  advance(300);
  player->fStopVideo();
  // Runs well past where the video would have ended by itself, so an end reported on top of the
  // stop would show as a third "Done".
  advance(5000);
  EXPECT_EQ(owner->count("Done"), 2);
  player->fPauseVideo();
  EXPECT_EQ(player->pState(), "StopVideo") << "pausing a stopped video does nothing";
}

TEST_F(VideoPlayer, OwnSizeCentresThePictureOnTheArea) {
  cOvan_VideoPlayer* player = makePlayer(false);
  player->fLoadVideo(local());
  advance(50);
  // The picture keeps its 64 by 48, and half the spare room goes on each side: x is 100 + 288 =
  // 388, y is 50 + 216 = 266.
  EXPECT_DOUBLE_EQ(player->pX(), 100 + (640 - 64) / 2);
  EXPECT_DOUBLE_EQ(player->pY(), 50 + (480 - 48) / 2);
  EXPECT_DOUBLE_EQ(player->pW(), 64);
  EXPECT_DOUBLE_EQ(player->pH(), 48);
}

TEST_F(VideoPlayer, AMissingFileIsAVideoErrorAndNoLaterOne) {
  cOvan_VideoPlayer* player = makePlayer();
  player->fLoadVideo(d.courseFolder() + "/none.flv");
  advance(100);
  EXPECT_EQ(owner->count("Video_Error"), 1);
  EXPECT_EQ(player->pState(), "Idle");
  // A time-out still running after the failed load would get its chance to report a second error
  // here.
  advance(60000);
  EXPECT_EQ(owner->count("Video_Error"), 1);
  EXPECT_EQ(owner->count("Done"), 0);
}

TEST_F(VideoPlayer, StreamsFromTheServiceAndSeeks) {
  fs::path media = fs::path(d.storage()) / "media";
  fs::create_directories(media);
  fs::copy_file(kColours, media / "L01_Video_1.flv");
  LoopbackService service({"--media", media.string()});
  const std::string base = "http://127.0.0.1:" + std::to_string(service.port()) + "/ovanmedia/";
  cOvan_VideoPlayer* player = makePlayer();
  player->fLoadVideo(base + "L01_Video_1.flv");
  advance(50);
  ASSERT_EQ(owner->count("Done"), 1);
  player->fPlayVideo();
  advance(600);
  EXPECT_TRUE(showing(0, 255, 0));
  // 0.9 of two seconds is 1.8 s, inside the white that starts at 1.5 s. About 0.2 s then remain,
  // so the next second brings the end and its "Done".
  player->fSeekVideo(0.9);
  advance(20);
  EXPECT_TRUE(showing(255, 255, 255));
  advance(1000);
  EXPECT_EQ(owner->count("Done"), 2);

  cOvan_VideoPlayer* missing = makePlayer();
  missing->fLoadVideo(base + "L09_Video_9.flv");
  advance(200);
  EXPECT_EQ(owner->count("Video_Error"), 1);
}

// The player gives up once, after its time-out, with the video error, and its reader stops
// waiting on the host.
TEST_F(VideoPlayer, AVideoWhoseMetaDataNeverComesGivesUpAfterTheTimeOut) {
  SilentServer host;
  cOvan_VideoPlayer* player = makePlayer();
  // Taken once the host and the player exist, so that only threads started by the load raise the
  // count.
  const int threads = threadCount();
  player->fLoadVideo(host.url("/ovanmedia/L01_Video_1.flv"));
  advance(100);
  EXPECT_GT(threadCount(), threads) << "the reader waits on the host";
  // With the 100 ms already spent this stops 900 ms short of the time-out; the 2000 ms that follow
  // pass it by 1100 ms.
  advance(cOvan_VideoPlayer::MetaDataTimeoutMs - 1000);
  EXPECT_EQ(owner->count("Video_Error"), 0);
  EXPECT_EQ(player->pState(), "LoadVideo");
  advance(2000);
  EXPECT_EQ(owner->count("Video_Error"), 1);
  EXPECT_EQ(owner->count("Done"), 0);
  EXPECT_EQ(player->pState(), "Idle");
  EXPECT_EQ(threadCount(), threads) << "the reader ended when the player gave up";
  advance(60000);
  EXPECT_EQ(owner->count("Video_Error"), 1);
}

// However its owner lets go of a player that is still loading (a Repeat stops it and waits for
// its "Done", leaving stops it and ends the module at once, an end of the module drops it
// unstopped), the player answers a stop once and no thread of it outlives it.
TEST_F(VideoPlayer, APlayerStoppedOrDroppedWhileLoadingLeavesNoThreadBehind) {
  // One way of letting go: whether fStopVideo is called, and whether the clock then runs so that
  // "Done" arrives before the player is removed.
  struct Way {
    const char* name;
    bool stop;
    bool dropOnDone;
  };
  for (const Way& way :
       {Way{"stopped, dropped on its Done", true, true},
        Way{"stopped and dropped at once", true, false}, Way{"dropped unstopped", false, false}}) {
    SilentServer host;
    cOvan_VideoPlayer* player = makePlayer();
    // The owner outlives the rounds, so signals from the round before must not count in this one.
    owner->heard.clear();
    const int threads = threadCount();
    player->fLoadVideo(host.url("/ovanmedia/L01_Video_1.flv"));
    advance(100);
    ASSERT_EQ(player->pState(), "LoadVideo") << way.name;
    ASSERT_GT(threadCount(), threads) << way.name;
    if (way.stop) player->fStopVideo();
    if (way.dropOnDone) {
      advance(10);
      EXPECT_EQ(owner->count("Done"), 1) << way.name;
    }
    // The clock does not move between the removal and the count, so the reader must have ended by
    // the time removeChild returns. The 20 seconds after it show that a removed player sends
    // nothing more.
    owner->pPeer()->removeChild(player->pPeer().get());
    EXPECT_EQ(threadCount(), threads) << way.name;
    advance(20000);
    EXPECT_EQ(owner->count("Done"), way.dropOnDone ? 1 : 0) << way.name;
    EXPECT_EQ(owner->count("Video_Error"), 0) << way.name;
  }
}

namespace {
class VideoPlayerOnATablet : public VideoPlayer {
 protected:
  VideoPlayerOnATablet() : VideoPlayer("AND") {}
};
}  // namespace

// No fPlayVideo is called: the "Video_Playing" comes from the load alone, and the count of one
// rules out a second resume within these 50 ms.
TEST_F(VideoPlayerOnATablet, TheFirstBufferFullResumesALoadedVideoOnce) {
  cOvan_VideoPlayer* player = makePlayer();
  player->fLoadVideo(local());
  advance(50);
  EXPECT_EQ(owner->count("Video_Playing"), 1);
}

// The same steps as on the tablet with the fixture's default platform, "WIN", so the platform
// setting alone makes the difference.
TEST_F(VideoPlayer, OnADesktopTheBufferFullLeavesALoadedVideoPaused) {
  cOvan_VideoPlayer* player = makePlayer();
  player->fLoadVideo(local());
  advance(50);
  EXPECT_EQ(owner->count("Video_Playing"), 0);
}
