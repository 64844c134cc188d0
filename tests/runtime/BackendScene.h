// Scenes for the backend tests: a module of inline symbols under the Probe class, shown on a
// headless display of the stage's size.
#pragma once

#include <memory>
#include <string>

#include "HeadlessDisplay.h"
#include "Probe.h"
#include "TestDriver.h"

struct BackendScene {
  TestDriver driver;
  HeadlessDisplay* display = nullptr;

  // vChildren: the JSON list of the root clip's children.
  explicit BackendScene(const std::string& vChildren, int vWidth = 200, int vHeight = 200) {
    cSys::fAddDefinition<Probe>();
    auto d = std::make_unique<HeadlessDisplay>(vWidth, vHeight);
    display = d.get();
    driver.runtime().setDisplay(std::move(d));
    driver.startModule(R"({"version": 1, "class": "Probe", "root": "Main",
      "stage": {"width": )" +
                       std::to_string(vWidth) + R"(, "height": )" + std::to_string(vHeight) + R"(},
      "symbols": {"Main": {"type": "clip", "children": )" +
                       vChildren + "}}}");
    driver.runtime().render();
  }
  ElementPtr find(const std::string& vPath) { return driver.find(vPath); }
  std::uint32_t pixel(int x, int y) { return display->pixel(x, y); }
};

// The red, green and blue parts of 0xAARRGGBB.
inline int red(std::uint32_t c) {
  return static_cast<int>((c >> 16) & 255);
}
inline int green(std::uint32_t c) {
  return static_cast<int>((c >> 8) & 255);
}
inline int blue(std::uint32_t c) {
  return static_cast<int>(c & 255);
}
