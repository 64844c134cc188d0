// Carousel: items on an ellipse inside the background, as on a turntable seen at a slant: full
// size at the front (the bottom), half size at the back. Turns to any angle and can spin.
#pragma once

#include <cstdint>
#include <string>

#include "Handle.h"
#include "cMovieClip.h"

class cSprite;

class cCarousel : public cMovieClip {
 public:
  // Milliseconds between the steps of a spin.
  static constexpr double Delay_Spin = 50;

  explicit cCarousel(const ElementPtr& vElement);

  void fDtor() override;

  // Callers add and remove the items through it.
  cSprite* pContainer() const;
  // Degrees, 0 to 359.
  std::uint32_t pAngle() const { return xAngle; }
  void pAngle(std::int64_t v);
  // Degrees per step, -359 to 359; 0 is still.
  std::int32_t pSpeed() const { return xSpeed; }
  void pSpeed(std::int32_t v);

  bool fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override;

 protected:
  void fRender() override;

 private:
  ElementPtr xBase;
  Handle xContainer;
  std::uint32_t xAngle = 90;
  std::int32_t xSpeed = 0;
};
