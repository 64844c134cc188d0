// Clickable text: parts of a text (its segments) act as links. The segment under the pointer
// shows the over colour, a pressed one the down colour, and a click travels on to the module
// only when it happened on a segment.
#pragma once

#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "cTextField.h"

class cClickableText : public cTextField {
 public:
  static constexpr std::int32_t Color_Over = 0xFF0000;
  static constexpr std::int32_t Color_Down = 0x0000FF;

  // Character positions, end not included; characters are grapheme clusters.
  struct Segment {
    int start = 0;
    int end = 0;
    bool operator==(const Segment&) const = default;
  };

  explicit cClickableText(const ElementPtr& vElement, std::int32_t vOverColor = Color_Over,
                          std::int32_t vDownColor = Color_Down);

  void pOverColor(std::int32_t v);
  void pDownColor(std::int32_t v);

  const std::vector<Segment>& pSegmentList() const { return xSegmentList; }
  // The segments as given.
  void pSegmentList(const std::vector<Segment>& v);
  // The matches of vPattern in the text (only the first unless vGlobal); the text stays.
  void pSegmentList(const std::regex& vPattern, bool vGlobal);
  // vMarks: a start mark and an end mark ("[]"). Each marked run becomes a segment and the
  // marks leave the text: "Tap [cat] or [dog]" becomes "Tap cat or dog" with (4, 7), (11, 14).
  void pSegmentList(const std::string& vMarks);

  // The active segment (pressed, or hovered while no pointer button is held); -1 for none.
  int pSegmentN() const { return xSegmentN; }
  std::string pSegmentText() const { return fGetSegmentText(xSegmentN); }
  unsigned pSegmentColor() const { return fGetSegmentColor(xSegmentN); }
  // "" and the text colour for a segment that does not exist.
  std::string fGetSegmentText(int n) const;
  unsigned fGetSegmentColor(int n) const;
  void fSetSegmentColor(int n, unsigned vColor);
  std::optional<Rect> fGetSegmentBoundaries(int n) const;
  // -1 when no segment's characters lie under vPos (element coordinates).
  int fGetSegmentAtPos(Point vPos) const;

  bool fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override;

 private:
  bool hasSegment(int n) const { return n >= 0 && n < static_cast<int>(xSegmentList.size()); }
  void setSegments(std::vector<Segment> v);
  // Saves the active segment's look, then colours it.
  void highlight(std::int32_t vColor);
  void restore();
  bool onMouseMove(cObject* vTarget, const Value& vData);

  Definition xSegmentCursor;
  std::int32_t xOverColor = Color_Over;
  std::int32_t xDownColor = Color_Down;
  std::vector<Segment> xSegmentList;
  int xSegmentN = -1;
  int xOverSegmentN = -1;
  std::int32_t xOriginalColor = 0;
  // Empty while the text carries no markup: then the colour alone is restored.
  std::string xOriginalHtmlText;
};
