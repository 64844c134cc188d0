// ovan-course: builds the sample course from its description, and draws the pictures of the
// course's screens that the documentation shows.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <thread>

#include "CourseBuilder.h"
#include "CourseShots.h"

namespace {

// The exit status 2 marks a wrong command line, apart from the 1 that main gives for a run that
// failed.
int usage() {
  std::cerr << "usage: ovan-course build DESCRIPTION OUTPUT CACHE [--jobs N]\n"
               "       ovan-course shots COURSE_FOLDER PICTURE_FOLDER\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // The program's own name is left out, so args[0] is the command.
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() >= 4 && args[0] == "build") {
      // hardware_concurrency() may answer 0 when the count is unknown; the max then makes it one
      // job.
      CourseBuilder::Options o{args[1], args[2], args[3],
                               static_cast<int>(std::max(1u, std::thread::hardware_concurrency()))};
      // Options follow the three paths. The inner ++i takes the number along: with "--jobs 4" at 4
      // and 5, the loop ends at 6. A last "--jobs" without a number gives the usage text.
      for (std::size_t i = 4; i < args.size(); ++i) {
        if (args[i] == "--jobs" && i + 1 < args.size())
          o.jobs = std::stoi(args[++i]);
        else
          return usage();
      }
      auto f = CourseBuilder(o).run();
      std::printf(
          "ovan-course: %d modules, %zu assets (%d pictures, %d sounds, %d videos and %d level "
          "media made) in %.1f s\n",
          f.modules, f.assets, f.picturesMade, f.soundsMade, f.videosMade, f.mediaMade, f.seconds);
      return 0;
    }
    if (args.size() == 3 && args[0] == "shots") {
      for (const auto& file : CourseShots(args[1]).write(args[2]))
        std::printf("%s\n", file.c_str());
      return 0;
    }
  } catch (const std::exception& e) {
    // Also reached when std::stoi finds no number after --jobs.
    std::cerr << "ovan-course: " << e.what() << "\n";
    return 1;
  }
  return usage();
}
