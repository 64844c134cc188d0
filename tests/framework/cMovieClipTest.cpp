// Timeline clip wrappers: labels, frames, playing and stopping, children on frame spans.
#include "cMovieClip.h"

#include "Error.h"
#include "Scene.h"

namespace {
// mcAuto and xAuto share one symbol, so only the wrapper can account for a difference in how they
// play.
const std::string kClips = R"({"name":"mcClip","symbol":"Clip"},{"name":"mcLate","symbol":"Late"},)"
                           R"({"name":"mcAuto","symbol":"Auto"},{"name":"xAuto","symbol":"Auto"})";
// The text continues the symbol list after kBoxSymbol, hence the leading comma. "Clip" has two
// labels on frame 7 and a child present on frames 5 and 6 only; "Late" has no label before frame
// 3.
const std::string kClipSymbols =
    kBoxSymbol +
    R"(,"Clip":{"type":"clip","frames":10,"labels":[{"name":"A","frame":1},{"name":"B","frame":7},)"
    R"({"name":"B2","frame":7}],"children":[{"name":"mcOn5","symbol":"Box","from":5,"to":6}]},)"
    R"("Late":{"type":"clip","frames":4,"labels":[{"name":"C","frame":3}]},)"
    R"("Auto":{"type":"clip","frames":5,"autoplay":true})";

class cMovieClipTest : public SceneTest {
 protected:
  cMovieClip* clip(const std::string& vName) { return wrapper<cMovieClip>(vName); }
};
}  // namespace

// Frame 5 lies between A at 1 and B at 7, so it reports A. With B and B2 both on frame 7 the first
// one listed is reported, and before the first label there is no value.
TEST_F(cMovieClipTest, CurrentLabelIsTheNearestLabelAtOrBeforeTheFrame) {
  start(kClips, kClipSymbols);
  struct Case {
    const char* clip;
    int frame;
    std::optional<std::string> label;
  } cases[] = {
      {"mcClip", 1, "A"},  {"mcClip", 5, "A"},          {"mcClip", 7, "B"},
      {"mcClip", 10, "B"}, {"mcLate", 1, std::nullopt}, {"mcLate", 4, "C"},
  };
  for (const auto& c : cases) {
    clip(c.clip)->fStop(c.frame);
    EXPECT_EQ(clip(c.clip)->pCurrentLabel(), c.label) << c.clip << " at " << c.frame;
  }
}

TEST_F(cMovieClipTest, LabelsResolveToFramesAndMissingOnesRaise) {
  start(kClips, kClipSymbols);
  cMovieClip* c = clip("mcClip");
  EXPECT_TRUE(c->fHasLabel("B"));
  EXPECT_FALSE(c->fHasLabel("b"));
  EXPECT_EQ(c->fGetLabelFrame("B"), 7);
  EXPECT_EQ(c->pTotalFrames(), 10);
  EXPECT_EQ(c->pCurrentLabels().size(), 3u);
  EXPECT_EQ(c->fGetFrameLabels(7), (std::vector<std::string>{"B", "B2"}));
  c->fStop("B");
  EXPECT_EQ(c->pCurrentFrame(), 7);
  EXPECT_EQ(c->fGetFrameLabels(), (std::vector<std::string>{"B", "B2"}));
  EXPECT_TRUE(c->fGetFrameLabels(2).empty());
  // The unary plus turns each lambda into a plain function pointer; without it the three would
  // have different types and could not share one list. All three calls raise the same message,
  // naming fGetLabelFrame().
  for (auto op : {+[](cMovieClip* m) { m->fGetLabelFrame("Z"); },
                  +[](cMovieClip* m) { m->fStop("Z"); }, +[](cMovieClip* m) { m->fPlay("Z"); }}) {
    try {
      op(c);
      FAIL();
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), "cMovieClip.fGetLabelFrame() no Z in mcClip");
    }
  }
  // A jump to a missing label must leave the clip where fStop("B") put it.
  EXPECT_EQ(c->pCurrentFrame(), 7);
}

TEST_F(cMovieClipTest, AWrappedClipStandsStillUntilToldToPlay) {
  start(kClips, kClipSymbols);
  driver.advance(500);
  EXPECT_EQ(clip("mcAuto")->pCurrentFrame(), 1);
  EXPECT_GT(driver.find("xAuto")->currentFrame(), 1) << "unwrapped artwork plays on";

  clip("mcAuto")->fPlay(2);
  EXPECT_TRUE(clip("mcAuto")->pPeer()->playing());
  // One frame at 24 frames a second, which takes the clip from 2 to 3.
  driver.advance(1000.0 / 24);
  EXPECT_EQ(clip("mcAuto")->pCurrentFrame(), 3);
  clip("mcAuto")->fStop();
  driver.advance(500);
  EXPECT_EQ(clip("mcAuto")->pCurrentFrame(), 3);
  // Setting the frame moves the clip without starting it.
  clip("mcAuto")->pCurrentFrame(5);
  EXPECT_FALSE(clip("mcAuto")->pPeer()->playing());
  EXPECT_EQ(clip("mcAuto")->pCurrentFrame(), 5);
}

TEST_F(cMovieClipTest, ChildrenOfAFrameAreWrappedAndLoseTheirWrappersWhenTheyLeave) {
  start(kClips, kClipSymbols);
  cMovieClip* c = clip("mcClip");
  // With false as second argument a missing child gives an empty handle instead of an error.
  EXPECT_FALSE(c->fGetChild("mcOn5", false));
  c->fStop(5);
  Handle on5 = c->fGetChild("mcOn5");
  ASSERT_NE(on5.as<cMovieClip>(), nullptr);
  // Taken while the child is present, so that its wrapper can be looked up by element after it has
  // left the frame.
  auto element = on5.element();
  // Frame 7 is past the child's span of 5 to 6.
  c->fStop(7);
  driver.settle();
  EXPECT_FALSE(c->fGetChild("mcOn5", false));
  EXPECT_EQ(cSys::fGetObject(element.get()), nullptr);
}
