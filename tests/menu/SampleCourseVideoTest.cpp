// The built sample course's video screen on its own artwork, a level video streamed from the
// real ovan-service on loopback: real taps pause and resume it over the pause sign, seek on its
// bar and close it back to the media pop-up.
#include <gtest/gtest.h>

#include <algorithm>

#include "HeadlessDisplay.h"
#include "LoopbackService.h"
#include "MenuProbe.h"
#include "SampleCourseRun.h"
#include "cOvan_VideoPlayer.h"

namespace {

const std::string kControl = "mcVideoPlayer/mcVideoControl/";

TEST(SampleCourseVideoTest, ALevelVideoFromTheServicePausesSeeksAndCloses) {
  LoopbackService service({"--media", std::string(OVAN_SAMPLE_COURSE) + "/media"});
  SampleCourseRun run(service.endpoint());
  run.driver().runtime().setDisplay(std::make_unique<HeadlessDisplay>(1024, 768));
  run.start();
  // Played as a file is, with its bar, though it comes over the network.
  run.menu().mVideoURL =
      "http://127.0.0.1:" + std::to_string(service.port()) + "/ovanmedia/L01_Video_1.flv";
  run.menu().mStreaming = false;
  run.menu().pState("GoVideo");
  ASSERT_TRUE(run.until([&] {
    return run.state() == "PlayVideo" && run.menu().mVideo && !run.menu().mVideo->pStopped();
  }));
  run.driver().advance(1000);
  run.click("mcVideoPlayer/mcVideoHolder");
  ASSERT_TRUE(run.menu().mVideo->pPaused());
  EXPECT_TRUE(run.shown("mcVideoPlayer/mcPauseAnimation"));
  EXPECT_TRUE(run.shown("mcVideoPlayer/mcVideoControl"));
  const double total = run.menu().mVideo->pTotalTimes();
  EXPECT_NEAR(total, 12, 0.1);
  ElementPtr hot = run.find(kControl + "mcVideoBar/hsVideoProgress");
  const Point p = hot->localToGlobal({0.75 * hot->width(), hot->height() / 2});
  run.driver().moveTo(p);
  run.driver().click(p);
  EXPECT_EQ(run.find(kControl + "tfPlayedTime")->text(), "00:09");
  EXPECT_EQ(run.find(kControl + "tfLeftTime")->text(), "00:03");
  EXPECT_DOUBLE_EQ(run.find(kControl + "mcVideoBar/mcVideoProgress")->scaleX(), 0.75);
  // The pause sign stands over the middle of the picture: a tap there resumes.
  run.click("mcVideoPlayer/mcVideoHolder");
  EXPECT_FALSE(run.menu().mVideo->pPaused());
  EXPECT_FALSE(run.shown("mcVideoPlayer/mcVideoControl"));
  ASSERT_TRUE(run.until([&] { return run.state() == "Idle"; }));
  EXPECT_FALSE(run.shown("mcVideoPlayer"));
  EXPECT_TRUE(run.shown("mcPopup_Media"));
  const auto sounds = Runtime::get().playingSounds();
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "BGM.mp3"), sounds.end());
}

}  // namespace
