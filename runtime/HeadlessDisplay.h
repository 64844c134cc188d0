// The display without a window: each redraw brings an in-memory frame up to date, which tests
// read pixel by pixel and any run can write out as a PNG.
#pragma once

#include <cstdint>
#include <string>

#include "Renderer.h"
#include "Runtime.h"

class HeadlessDisplay final : public Display {
 public:
  HeadlessDisplay(int vWidth, int vHeight) : mRenderer(vWidth, vHeight) {}
  void present(const Node& vRoot) override;
  Renderer& renderer() { return mRenderer; }
  // 0xAARRGGBB of a stage pixel, as last drawn.
  std::uint32_t pixel(int vX, int vY) const { return mRenderer.pixel(vX, vY); }
  bool writePng(const std::string& vPath) const { return mRenderer.writePng(vPath); }
  // The area the last redraw drew again.
  Rect lastDamage() const { return mLastDamage; }

 private:
  Renderer mRenderer;
  Rect mLastDamage;
};
