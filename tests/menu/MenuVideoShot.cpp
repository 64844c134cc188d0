// menu_video_shot PLAYING.png PAUSED.png: the built sample course's menu plays level 1's first
// video in its video screen; pictures of the screen playing and paused (docs/).
#include <iostream>

#include "HeadlessDisplay.h"
#include "MenuProbe.h"
#include "SampleCourseRun.h"
#include "Screenshot.h"
#include "cOvan_VideoPlayer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: menu_video_shot PLAYING.png PAUSED.png\n";
    return 2;
  }
  try {
    // No service is needed to watch a file that is on the device.
    SampleCourseRun run("http://127.0.0.1:9/webService/default/index");
    run.driver().runtime().setDisplay(std::make_unique<HeadlessDisplay>(1024, 768));
    run.start();
    run.menu().mVideoURL = std::string("file://") + OVAN_SAMPLE_COURSE + "/media/L01_Video_1.flv";
    run.menu().mStreaming = false;
    run.menu().pState("GoVideo");
    if (!run.until([&] {
          return run.state() == "PlayVideo" && run.menu().mVideo && !run.menu().mVideo->pStopped();
        }))
      throw std::runtime_error("the video did not start");
    run.driver().advance(3000);
    Screenshot::write(argv[1]);
    run.click("mcVideoPlayer/mcVideoHolder");
    run.driver().advance(1000);
    Screenshot::write(argv[2]);
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
  return 0;
}
