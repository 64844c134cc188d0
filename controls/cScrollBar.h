// Scroll bars: a track with a draggable thumb, or two arrow buttons, or both, plus optional
// marker ticks. Keeps a whole-number position between 0 and a size, moves the thumb to match,
// and can scroll a content element through its scroll rectangle.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Handle.h"
#include "cMovieClip.h"

class cHotSpot;
class cPushButton;

class cScrollBar : public cMovieClip {
 public:
  static constexpr std::int32_t ScrollType_Vert = 0;
  static constexpr std::int32_t ScrollType_Horz = 1;
  // The repeat delay of the track and the arrows while held.
  static constexpr std::int32_t Delay_Repeat = 600;

  explicit cScrollBar(const ElementPtr& vElement);

  std::int32_t pScrollType() const { return xScrollType; }
  // Step of a click on the track; -1 jumps to the pointer.
  std::int32_t pTrackDelta() const { return xTrackDelta; }
  void pTrackDelta(std::int32_t v) { xTrackDelta = v; }
  std::int32_t pLineDelta() const { return xLineDelta; }
  void pLineDelta(std::int32_t v) { xLineDelta = v; }
  std::int32_t pScrollSize() const { return xScrollSize; }
  void pScrollSize(std::int32_t v);
  std::int32_t pScrollPos() const { return xScrollPos; }
  // Cut toward zero, then held within [0, size] (0 while the size is negative).
  void pScrollPos(double v);
  const std::optional<std::vector<double>>& pMarkerList() const { return xMarkerList; }
  void pMarkerList(const std::optional<std::vector<double>>& v);
  // The content scrolled by this bar; its scroll size becomes what does not fit in the bar's
  // own length.
  Handle pContent() const { return xContent; }
  void pContent(const Handle& v);

  cPushButton* pTrack() const;
  cHotSpot* pThumb() const;
  cPushButton* pDec() const;
  cPushButton* pInc() const;

  bool fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override;

 protected:
  void fRender() override;

 private:
  bool vertical() const { return xScrollType == ScrollType_Vert; }
  // Along the bar's axis: start and length of an element, the pointer in the bar.
  double along(const cMovieClip& vPart) const;
  double lengthOf(const cMovieClip& vPart) const;
  double pointer() const;
  // How far the thumb can travel.
  double travel() const;
  bool bakeScale();
  void placeThumb();
  void placeMarkers();
  void scrollContent();
  void clickTrack();
  // Sets the position and raises "Scroll" when it changed.
  void move(double vPos);

  Handle xTrack, xThumb, xDec, xInc;
  std::vector<ElementPtr> xMarkers;
  std::int32_t xScrollType = ScrollType_Vert;
  std::int32_t xTrackDelta = 20;
  std::int32_t xLineDelta = 5;
  std::int32_t xScrollSize = 0;
  std::int32_t xScrollPos = 0;
  std::optional<std::vector<double>> xMarkerList;
  Handle xContent;
  std::int32_t xScrollDir = 1;
};
