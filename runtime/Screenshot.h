// A PNG picture of the stage as it stands, drawn afresh whatever display the run has.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Screenshot {
 public:
  // Throws Error naming the file when it cannot be written.
  static void write(const std::string& vPath);

  // A PNG file's pixels as 0xAARRGGBB, alpha not premultiplied, for checks of what was shown.
  struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int vX, int vY) const {
      return pixels[static_cast<std::size_t>(vY) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(vX)];
    }
  };
  // Throws Error naming the file when it is no PNG.
  static Image read(const std::string& vPath);
};
