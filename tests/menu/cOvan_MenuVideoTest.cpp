// The menu's video screen headless on the virtual clock with real decoding: a downloaded file in
// private storage and a stream from the real ovan-service on loopback; the animations, the bar,
// the times, seeking, the end, a reload and the parent's close, sign-out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "HeadlessDisplay.h"
#include "MenuHarness.h"
#include "cOvan_VideoPlayer.h"

namespace fs = std::filesystem;

namespace {

// 120 seconds of solid colours: red, green, blue and white, 30 seconds each.
const std::string kQuarters = std::string(OVAN_TEST_DATA) + "/fixtures/quarters.flv";
// Two seconds: red, green, blue, white, half a second each.
const std::string kColours = std::string(OVAN_TEST_DATA) + "/fixtures/colours.flv";
const std::string kScreen = "mcVideoPlayer/";
const std::string kBar = "mcVideoPlayer/mcVideoControl/mcVideoBar/";

class MenuVideoTest : public ::testing::Test {
 protected:
  // The screen is drawn, so that the player decodes pictures.
  void boot(MenuHarness& h) {
    auto screen = std::make_unique<HeadlessDisplay>(1024, 768);
    display = screen.get();
    h.driver().runtime().setDisplay(std::move(screen));
    h.start();
  }
  // A file as a finished download leaves it in private storage; its file URL.
  static std::string downloaded(MenuHarness& h, const std::string& vFixture) {
    const fs::path file = fs::path(h.driver().storage()) / "L01_Video_1.flv";
    fs::create_directories(file.parent_path());
    fs::copy_file(vFixture, file, fs::copy_options::overwrite_existing);
    return "file://" + file.string();
  }
  // The screen plays vUrl, as the media pop-up's play and stream buttons start it.
  static void play(MenuHarness& h, const std::string& vUrl, bool vStreaming) {
    h.menu().mVideoURL = vUrl;
    h.menu().mStreaming = vStreaming;
    h.menu().pState("GoVideo");
    ASSERT_TRUE(h.until([&] {
      return h.state() == "PlayVideo" && h.menu().mVideo && !h.menu().mVideo->pStopped();
    }));
  }
  // A real click at vFraction of the bar's hot spot, in its own units.
  static void clickBar(MenuHarness& h, double vFraction) {
    ElementPtr hot = h.find(kBar + "hsVideoProgress");
    Point p = hot->localToGlobal({vFraction * hot->width(), 22});
    h.driver().moveTo(p);
    h.driver().click(p);
  }
  void pauseOrResume(MenuHarness& h) { h.click(kScreen + "mcVideoHolder"); }
  ::testing::AssertionResult showing(int vR, int vG, int vB) {
    Runtime::get().render();
    const std::uint32_t p = display->pixel(512, 200);
    const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    if (std::abs(r - vR) < 40 && std::abs(g - vG) < 40 && std::abs(b - vB) < 40)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "shows " << r << "," << g << "," << b;
  }
  static double barScale(MenuHarness& h) { return h.find(kBar + "mcVideoProgress")->scaleX(); }
  static bool music() {
    const auto sounds = Runtime::get().playingSounds();
    return std::find(sounds.begin(), sounds.end(), "BGM.mp3") != sounds.end();
  }

  LoopbackService service;
  HeadlessDisplay* display = nullptr;
};

TEST_F(MenuVideoTest, ADownloadedFilePlaysToItsEndAndTheScreenClosesToThePopup) {
  MenuHarness h(service);
  boot(h);
  ASSERT_TRUE(music());
  play(h, downloaded(h, kColours), false);
  EXPECT_TRUE(h.shown("mcVideoPlayer"));
  EXPECT_TRUE(h.shown("mcPopup_Media"));
  EXPECT_FALSE(h.shown("mcForm"));
  EXPECT_FALSE(h.shown(kScreen + "mcPlayAnimation"));
  EXPECT_FALSE(h.shown(kScreen + "mcPauseAnimation"));
  EXPECT_FALSE(h.shown(kScreen + "mcVideoControl"));
  EXPECT_LT(barScale(h), 0.05);
  EXPECT_FALSE(music()) << "the video has the speakers to itself";
  h.driver().advance(600);
  EXPECT_TRUE(showing(0, 255, 0));
  EXPECT_NEAR(barScale(h), 0.3, 0.05);
  ElementPtr bar = h.find(kBar + "mcVideoProgress");
  EXPECT_DOUBLE_EQ(h.find(kBar + "hsVideoDrag")->x(), bar->x() + bar->width());
  EXPECT_EQ(h.text(kScreen + "mcVideoControl/tfPlayedTime"), "00:00");
  EXPECT_EQ(h.text(kScreen + "mcVideoControl/tfLeftTime"), "00:01");
  ASSERT_TRUE(h.settleIn("Idle"));
  EXPECT_FALSE(h.shown("mcVideoPlayer"));
  EXPECT_TRUE(h.shown("mcPopup_Media"));
  EXPECT_EQ(h.menu().mVideo, nullptr);
  EXPECT_TRUE(music());
}

TEST_F(MenuVideoTest, TimesShowWholeMinutesAndSecondsOfTwoDigits) {
  MenuHarness h(service);
  boot(h);
  play(h, downloaded(h, kQuarters), false);
  pauseOrResume(h);
  ASSERT_TRUE(h.menu().mVideo->pPaused());
  struct Case {
    double seconds;
    const char* shown;
  };
  for (const Case& c : {Case{75, "01:15"}, Case{3725, "62:05"}, Case{9, "00:09"},
                        Case{59.99, "00:59"}, Case{0, "00:00"}}) {
    SCOPED_TRACE(c.shown);
    Json report(Json::Object{{"vProgress", 0.5}, {"vPlayed", c.seconds}, {"vLeft", c.seconds}});
    cSys::fDispatch(&h.menu(), "Update_Video_Progress", Value(report));
    EXPECT_EQ(h.text(kScreen + "mcVideoControl/tfPlayedTime"), c.shown);
    EXPECT_EQ(h.text(kScreen + "mcVideoControl/tfLeftTime"), c.shown);
    EXPECT_DOUBLE_EQ(barScale(h), 0.5);
  }
}

TEST_F(MenuVideoTest, PausingShowsTheBarAndAClickOnItSeeksThePausedVideo) {
  MenuHarness h(service);
  boot(h);
  play(h, downloaded(h, kQuarters), false);
  EXPECT_TRUE(showing(255, 0, 0));
  pauseOrResume(h);
  EXPECT_TRUE(h.menu().mVideo->pPaused());
  EXPECT_TRUE(h.shown(kScreen + "mcPauseAnimation"));
  EXPECT_FALSE(h.shown(kScreen + "mcPlayAnimation"));
  EXPECT_TRUE(h.shown(kScreen + "mcVideoControl"));
  EXPECT_DOUBLE_EQ(h.menu().mVideo->pTotalTimes(), 120);
  struct Case {
    double at;  // of the hot spot's width
    double scale;
    const char* played;
    const char* left;
  };
  // The hot spot's drawing runs past its width: its right end lies beyond it, and seeks to the
  // video's end rather than nowhere.
  for (const Case& c : {Case{0.75, 0.75, "01:30", "00:30"}, Case{1.025, 1, "02:00", "00:00"},
                        Case{0.25, 0.25, "00:30", "01:30"}}) {
    SCOPED_TRACE(c.at);
    clickBar(h, c.at);
    h.driver().settle();
    EXPECT_DOUBLE_EQ(barScale(h), c.scale);
    ElementPtr bar = h.find(kBar + "mcVideoProgress");
    EXPECT_DOUBLE_EQ(h.find(kBar + "hsVideoDrag")->x(), bar->x() + 600 * c.scale);
    EXPECT_EQ(h.text(kScreen + "mcVideoControl/tfPlayedTime"), c.played);
    EXPECT_EQ(h.text(kScreen + "mcVideoControl/tfLeftTime"), c.left);
  }
  clickBar(h, 0.75);
  pauseOrResume(h);
  EXPECT_FALSE(h.menu().mVideo->pPaused());
  EXPECT_TRUE(h.shown(kScreen + "mcPlayAnimation"));
  EXPECT_FALSE(h.shown(kScreen + "mcPauseAnimation"));
  EXPECT_FALSE(h.shown(kScreen + "mcVideoControl"));
  h.driver().advance(300);
  EXPECT_TRUE(showing(255, 255, 255)) << "played on from 90 s";
  EXPECT_NEAR(barScale(h), 0.75, 0.01);
}

TEST_F(MenuVideoTest, ABarOfNoWidthSeeksNowhere) {
  MenuHarness h(service);
  boot(h);
  play(h, downloaded(h, kQuarters), false);
  pauseOrResume(h);
  h.driver().settle();
  const double scale = barScale(h);
  h.find(kBar + "hsVideoProgress")->setScaleX(0);
  cObject* spot = cSys::fGetObject(h.find(kBar + "hsVideoProgress").get());
  ASSERT_NE(spot, nullptr);
  h.driver().moveTo(h.driver().centerOf(h.find(kScreen + "mcVideoHolder")));
  cSys::fDispatch(spot, "Click");
  EXPECT_DOUBLE_EQ(barScale(h), scale);
  EXPECT_EQ(h.text(kScreen + "mcVideoControl/tfPlayedTime"), "00:00");
  pauseOrResume(h);
  h.driver().advance(300);
  EXPECT_TRUE(showing(255, 0, 0)) << "still at its start";
}

// A video that could not be loaded leaves the screen waiting for the parent: its length is not
// known, so a click on the bar moves nothing.
TEST_F(MenuVideoTest, AVideoThatCannotLoadWaitsAndItsBarStaysAtTheStart) {
  MenuHarness h(service);
  boot(h);
  h.menu().mVideoURL = "file://" + h.driver().storage() + "/L01_Video_9.flv";
  h.menu().mStreaming = false;
  h.menu().pState("GoVideo");
  ASSERT_TRUE(h.until([&] { return h.state() == "PlayVideo"; }));
  EXPECT_TRUE(h.shown("mcVideoPlayer"));
  pauseOrResume(h);
  ASSERT_TRUE(h.shown(kScreen + "mcVideoControl"));
  clickBar(h, 0.75);
  h.driver().settle();
  EXPECT_DOUBLE_EQ(barScale(h), 0);
  h.click(kScreen + "pbClose");
  ASSERT_TRUE(h.settleIn("Idle"));
  EXPECT_FALSE(h.shown("mcVideoPlayer"));
  EXPECT_TRUE(music());
}

TEST_F(MenuVideoTest, AStreamFromTheServicePlaysAndSeeksWithoutItsBar) {
  const fs::path media = fs::temp_directory_path() / ("ovan-media-" + std::to_string(getpid()));
  fs::create_directories(media);
  fs::copy_file(kQuarters, media / "L01_Video_1.flv", fs::copy_options::overwrite_existing);
  LoopbackService mediaService({"--media", media.string()});
  const std::string base =
      "http://127.0.0.1:" + std::to_string(mediaService.port()) + "/ovanmedia/";
  MenuHarness h(service, {{"media-url", base}});
  boot(h);
  play(h, cSys::fGetSetting("media-url") + "L01_Video_1.flv", true);
  EXPECT_TRUE(showing(255, 0, 0));
  pauseOrResume(h);
  EXPECT_TRUE(h.menu().mVideo->pPaused());
  EXPECT_TRUE(h.shown(kScreen + "mcPauseAnimation"));
  EXPECT_FALSE(h.shown(kScreen + "mcVideoControl"));
  const std::string played = h.text(kScreen + "mcVideoControl/tfPlayedTime");
  const double scale = barScale(h);
  Json report(Json::Object{{"vProgress", 0.5}, {"vPlayed", 60}, {"vLeft", 60}});
  cSys::fDispatch(&h.menu(), "Update_Video_Progress", Value(report));
  EXPECT_EQ(h.text(kScreen + "mcVideoControl/tfPlayedTime"), played);
  EXPECT_DOUBLE_EQ(barScale(h), scale);
  // The bar is hidden while streaming; its hot spot's click is what a seek on the stream is.
  ElementPtr hot = h.find(kBar + "hsVideoProgress");
  h.driver().moveTo(hot->localToGlobal({0.75 * hot->width(), 22}));
  cSys::fDispatch(cSys::fGetObject(hot.get()), "Click");
  pauseOrResume(h);
  h.driver().advance(300);
  EXPECT_TRUE(showing(255, 255, 255)) << "played on from 90 s over the stream";
  h.click(kScreen + "pbClose");
  ASSERT_TRUE(h.settleIn("Idle"));
  EXPECT_FALSE(h.shown("mcVideoPlayer"));
  EXPECT_TRUE(music());
  std::error_code ec;
  fs::remove_all(media, ec);
}

// A reload the player asked for, then the parent's close before the old player has stopped:
// the screen stays closed.
TEST_F(MenuVideoTest, TheParentsCloseDuringAReloadKeepsTheScreenClosed) {
  MenuHarness h(service);
  boot(h);
  play(h, downloaded(h, kQuarters), false);
  // The parent's tap comes in the same turn as the player's ask for a reload, before the old
  // player has stopped.
  const Point close = h.driver().centerOf(h.find(kScreen + "pbClose"));
  h.driver().moveTo(close);
  cSys::fDispatch(&h.menu(), "Retry_Video");
  ASSERT_TRUE(h.shown("mcVideoPlayer"));
  Runtime::get().pointerDown(close);
  Runtime::get().pointerUp(close);
  h.driver().settle();
  // Well before the 120 s video could have played through a reopened screen.
  h.driver().advance(2000);
  EXPECT_EQ(h.state(), "Idle");
  EXPECT_FALSE(h.shown("mcVideoPlayer"));
  EXPECT_EQ(h.menu().mVideo, nullptr);
  EXPECT_TRUE(music());
}

TEST_F(MenuVideoTest, AReloadPlaysTheSameVideoInANewPlayer) {
  MenuHarness h(service);
  boot(h);
  play(h, downloaded(h, kQuarters), false);
  cOvan_VideoPlayer* first = h.menu().mVideo;
  cSys::fDispatch(&h.menu(), "Retry_Video");
  ASSERT_TRUE(h.until([&] {
    return h.state() == "PlayVideo" && h.menu().mVideo && h.menu().mVideo != first &&
           !h.menu().mVideo->pStopped();
  }));
  EXPECT_FALSE(h.menu().mRetryVideo);
  EXPECT_TRUE(h.shown("mcVideoPlayer"));
  EXPECT_TRUE(showing(255, 0, 0));
}

TEST_F(MenuVideoTest, SigningOutWhileAVideoPlaysStopsItFirst) {
  MenuHarness h(service);
  MenuHarness::prepareParent(h.driver(), "ana@example.com", "secret123", {"Mia"});
  boot(h);
  h.signIn("ana@example.com", "secret123");
  h.click("mcForm/pbStart_0");
  ASSERT_TRUE(h.settleIn("Idle"));
  play(h, downloaded(h, kQuarters), false);
  h.click("pbSignOut");
  h.click("mcPopup/pbYes");
  ASSERT_TRUE(h.settleIn("Idle"));
  EXPECT_EQ(h.menu().mVideo, nullptr);
  EXPECT_FALSE(h.shown("mcVideoPlayer"));
  EXPECT_TRUE(h.shown("mcForm"));
  EXPECT_EQ(h.frame("mcForm"), 1);
  EXPECT_TRUE(music());
  h.driver().advance(2000);
  EXPECT_EQ(h.state(), "Idle");
  EXPECT_TRUE(h.shown("mcForm"));
}

}  // namespace
