// Video parts in the find activity, headless on the virtual clock with real decoding: a video of
// solid colours (red, green, blue, white, half a second each) in the part's video area, paused
// and resumed by clicks, skipped, ended, stopped by Repeat, "pbQuit" and the menu's termination.
#include <filesystem>

#include "FindScene.h"
#include "HeadlessDisplay.h"

namespace fs = std::filesystem;

namespace {
const std::string kColours = std::string(OVAN_TEST_DATA) + "/fixtures/colours.flv";

class VideoPart : public FindScene {
 protected:
  HeadlessDisplay* display = nullptr;

  // A video part first (with its file, cut to vBytes when given), then two animations.
  cHintFind* startWith(const std::string& vType, bool vUnderMenu = false, std::size_t vBytes = 0) {
    part(vType, "PartVideo");
    part("Animation", "PartAnimation");
    part("Animation", "PartAnimation");
    noMessageIntro();
    d.writeModule("VideoPlayer", R"({"version": 1, "class": "cOvan_VideoPlayer", "root": "Main",
      "symbols": {"Main": {"type": "clip", "children": [
        {"name": "xvideoDisplay", "type": "video", "width": 64, "height": 48}]}}})");
    fs::create_directories(d.courseFolder() + "/U01A01");
    const std::string file = d.courseFolder() + "/U01A01/U01A01_Video_0.flv";
    fs::copy_file(kColours, file);
    if (vBytes) fs::resize_file(file, vBytes);
    auto screen = std::make_unique<HeadlessDisplay>(800, 600);
    display = screen.get();
    d.runtime().setDisplay(std::move(screen));
    return vUnderMenu ? startUnderMenu() : start();
  }
  void advance(double vMs) {
    d.advance(vMs);
    d.runtime().render();
  }
  // The middle of the video area (80 by 80 at 300, 200) within the codec's tolerance.
  ::testing::AssertionResult showing(int vR, int vG, int vB) {
    std::uint32_t p = display->pixel(340, 240);
    int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    if (std::abs(r - vR) < 40 && std::abs(g - vG) < 40 && std::abs(b - vB) < 40)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "shows " << r << "," << g << "," << b;
  }
  // Lets time pass until the video part has ended.
  void untilVideoEnds() {
    for (int i = 0; i < 1000 && activity()->pState() == "PlayVideo"; ++i) advance(10);
  }
  const std::string sub = "mcPart_0_Video/mcSub";
};
}  // namespace

TEST_F(VideoPart, PlaysInTheAreaPausesByAClickAndEndsWithOneDone) {
  cHintFind* act = startWith("Video");
  ASSERT_TRUE(reach("PlayVideo"));
  EXPECT_TRUE(act->pEnabled());
  EXPECT_TRUE(shown("pbSkip"));
  advance(250);
  EXPECT_TRUE(showing(255, 0, 0));
  EXPECT_GT(frame(sub), 1) << "the subtitles run with the video";
  click("mcPart_0_Video/mcVideoHolder");
  advance(1000);
  EXPECT_TRUE(showing(255, 0, 0)) << "paused";
  const int subAtPause = frame(sub);
  EXPECT_EQ(frame(sub), subAtPause);
  click("mcPart_0_Video/mcVideoHolder");
  advance(500);
  EXPECT_TRUE(showing(0, 255, 0)) << "resumed where it stood";
  advance(500);
  EXPECT_TRUE(showing(0, 0, 255));
  EXPECT_EQ(act->pState(), "PlayVideo");
  untilVideoEnds();
  // One "Done" at the end: the activity stands at part 1, not past it.
  EXPECT_TRUE(shown("mcPart_1_Animation"));
  EXPECT_FALSE(shown("mcPart_2_Animation"));
  EXPECT_FALSE(shown("mcPart_0_Video"));
  EXPECT_EQ(d.find("mcPart_0_Video")->numChildren(), 2) << "the player was taken out";
}

TEST_F(VideoPart, SkipStopsTheVideoAndGoesToTheNextPart) {
  startWith("Video");
  ASSERT_TRUE(reach("PlayVideo"));
  advance(300);
  click("pbSkip");
  untilVideoEnds();
  EXPECT_TRUE(shown("mcPart_1_Animation"));
  EXPECT_FALSE(shown("mcPart_2_Animation"));
  EXPECT_EQ(activity()->pState(), "PlayAnimation");
}

TEST_F(VideoPart, AVideo2PartHasNoSkipButton) {
  startWith("Video2");
  ASSERT_TRUE(reach("PlayVideo"));
  EXPECT_FALSE(shown("pbSkip"));
  untilVideoEnds();
  EXPECT_TRUE(shown("mcPart_1_Animation"));
}

TEST_F(VideoPart, RepeatStopsTheVideoAndStartsAgainAtPartZero) {
  startWith("Video");
  ASSERT_TRUE(reach("PlayVideo"));
  advance(1300);
  EXPECT_TRUE(showing(0, 0, 255));
  click("cbMenu");
  click("pbRepeat");
  ASSERT_TRUE(reach("PlayVideo"));
  advance(100);
  EXPECT_TRUE(showing(255, 0, 0)) << "the video plays from its start";
  EXPECT_EQ(d.find("mcPart_0_Video")->numChildren(), 3) << "one player, not two";
}

TEST_F(VideoPart, QuitDuringAVideoEndsTheModule) {
  startWith("Video", true);
  ASSERT_TRUE(reach("PlayVideo"));
  advance(300);
  click("cbMenu");
  click("pbQuit");
  advance(100);
  EXPECT_EQ(d.runtime().topModule(), menu);
  EXPECT_EQ(menu->signals(), (std::vector<std::string>{"Module_Ready", "End_Module"}));
  advance(5000);
}

TEST_F(VideoPart, TerminationDuringAVideoEndsTheModuleWithoutData) {
  startWith("Video", true);
  ASSERT_TRUE(reach("PlayVideo"));
  cSys::fDispatch(activity(), ActivityExchange::Signal_Error_Terminate);
  advance(100);
  EXPECT_EQ(d.runtime().topModule(), menu);
  EXPECT_EQ(menu->signals(), (std::vector<std::string>{"Module_Ready", "End_Module"}));
  EXPECT_TRUE(menu->last("End_Module").isNull());
  advance(5000);
}

TEST_F(VideoPart, ATruncatedVideoEndsInTheVideoErrorWithInputOn) {
  cHintFind* act = startWith("Video", false, 5000);
  ASSERT_TRUE(reach("VideoError", 5000));
  EXPECT_TRUE(act->pEnabled());
  EXPECT_EQ(d.runtime().message(), "ERROR - Unable to load/play video.");
  click("cbMenu");
  EXPECT_TRUE(shown("pbQuit"));
}

namespace {
// The threads of this process: a video's reader and its decoder's threads among them.
int threadCount() {
  int n = 0;
  for ([[maybe_unused]] const auto& t : fs::directory_iterator("/proc/self/task")) ++n;
  return n;
}

enum class EndOfAVideo { Repeat, Quit, Terminate, ModuleEnd };

class VideoPartEnd : public VideoPart, public ::testing::WithParamInterface<EndOfAVideo> {
 protected:
  void endTheVideo() {
    switch (GetParam()) {
      case EndOfAVideo::Repeat:
        click("cbMenu");
        click("pbRepeat");
        break;
      case EndOfAVideo::Quit:
        click("cbMenu");
        click("pbQuit");
        break;
      case EndOfAVideo::Terminate:
        cSys::fDispatch(activity(), ActivityExchange::Signal_Error_Terminate);
        break;
      case EndOfAVideo::ModuleEnd:
        d.runtime().endModule({});
        break;
    }
  }
};
}  // namespace

// However the child or the menu ends a playing video part, the video's threads end with its
// player: a Repeat leaves the threads of one player, the new one; leaving, the menu's termination
// and the module's end leave none.
TEST_P(VideoPartEnd, LeavesNoThreadOfTheVideoBehind) {
  const int idle = threadCount();
  startWith("Video", true);
  ASSERT_TRUE(reach("PlayVideo"));
  advance(300);
  const int playing = threadCount();
  ASSERT_GT(playing, idle);
  endTheVideo();
  advance(100);
  if (GetParam() == EndOfAVideo::Repeat) {
    ASSERT_TRUE(reach("PlayVideo"));
    advance(300);
    EXPECT_EQ(threadCount(), playing) << "one player's threads, not two";
    d.runtime().endModule({});
    advance(100);
  }
  EXPECT_EQ(d.runtime().topModule(), menu);
  EXPECT_EQ(threadCount(), idle);
}

INSTANTIATE_TEST_SUITE_P(Ways, VideoPartEnd,
                         ::testing::Values(EndOfAVideo::Repeat, EndOfAVideo::Quit,
                                           EndOfAVideo::Terminate, EndOfAVideo::ModuleEnd));
