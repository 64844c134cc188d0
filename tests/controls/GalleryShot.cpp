// controls_gallery_shot FILE: draws the control gallery in the states of its picture and writes
// it as a PNG (docs/gallery.png).
#include <iostream>

#include "Gallery.h"
#include "Screenshot.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: controls_gallery_shot FILE.png\n";
    return 2;
  }
  try {
    TestDriver d(Gallery::settings());
    Gallery::start(d);
    Gallery::showStates(d);
    Screenshot::write(argv[1]);
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
  return 0;
}
