// Clickable text: segments from lists, patterns or mark pairs, and their pointer highlights.
#include "cClickableText.h"

#include <algorithm>

#include "Characters.h"

// Turns ranges of a text into links that react to the pointer. Segments come as a list, from a
// pattern or from mark pairs, and every route ends in setSegments. Pointer signals then move two
// indices, the active segment and the one under the pointer; a segment is highlighted only while
// both name it. Before the first colouring the text's look is saved, and restore puts it back when
// the pointer leaves or the segments are replaced.
cClickableText::cClickableText(const ElementPtr& vElement, std::int32_t vOverColor,
                               std::int32_t vDownColor)
    : cTextField(vElement), xOverColor(vOverColor), xDownColor(vDownColor) {
  xSegmentCursor = cSys::fGetDefinition(UI_CursorHand);
  // Until a list is set, the whole text is one segment.
  xSegmentList = {{0, mPeer->textLength()}};
}

void cClickableText::pOverColor(std::int32_t v) {
  if (v == xOverColor) return;
  xOverColor = v;
  fInvalidate();
}

void cClickableText::pDownColor(std::int32_t v) {
  if (v == xDownColor) return;
  xDownColor = v;
  fInvalidate();
}

void cClickableText::pSegmentList(const std::vector<Segment>& v) {
  // The old look must return while xSegmentN still indexes the old list; setSegments resets it.
  if (hasSegment(xSegmentN)) restore();
  setSegments(v);
}

void cClickableText::pSegmentList(const std::regex& vPattern, bool vGlobal) {
  if (hasSegment(xSegmentN)) restore();
  const std::string text = pText();
  const Characters chars(text);
  std::vector<Segment> list;
  std::size_t from = 0;  // bytes: the end of the previous segment
  for (auto it = std::sregex_iterator(text.begin(), text.end(), vPattern);
       it != std::sregex_iterator(); ++it) {
    const std::string match = it->str();
    const std::size_t at = text.find(match, from);
    if (at == std::string::npos) break;
    from = at + match.size();
    // The regex counts bytes but segments count characters: in UTF-8, a match after a leading "é"
    // starts at byte 2, character 1.
    list.push_back(
        {chars.indexOfByte(static_cast<int>(at)), chars.indexOfByte(static_cast<int>(from))});
    if (!vGlobal) break;
  }
  setSegments(std::move(list));
}

void cClickableText::pSegmentList(const std::string& vMarks) {
  if (hasSegment(xSegmentN)) restore();
  const Characters marks(vMarks);
  std::vector<Segment> list;
  if (marks.count() == 2) {
    const std::string startMark = marks.slice(0, 1), endMark = marks.slice(1, 2);
    const Characters chars(pText());
    std::vector<std::string> text;
    for (int i = 0; i < chars.count(); ++i) text.push_back(chars.slice(i, i + 1));
    const int n = static_cast<int>(text.size());
    auto find = [&](const std::string& vMark, int vFrom) {
      // The clamp matters for an empty pair at the very start: "[]" gives e = 1, so the next
      // search would begin at -1.
      auto it = std::find(text.begin() + std::clamp(vFrom, 0, n), text.end(), vMark);
      return it == text.end() ? -1 : static_cast<int>(it - text.begin());
    };
    for (int from = 0;;) {
      const int s = find(startMark, from);
      const int e = s < 0 ? -1 : find(endMark, s + 1);
      if (e < 0) break;
      // The end mark goes first, as erasing the start mark would shift it. For "Tap [cat]", s is 4
      // and e is 8; with both gone the segment is (4, 7).
      text.erase(text.begin() + e);
      text.erase(text.begin() + s);
      list.push_back({s, e - 1});
      from = e - 2;
    }
    // Without a complete pair the text is not rewritten.
    if (!list.empty()) {
      std::string joined;
      for (const auto& c : text) joined += c;
      pText(joined);
    }
  }
  setSegments(std::move(list));
}

void cClickableText::setSegments(std::vector<Segment> v) {
  xSegmentList = std::move(v);
  xSegmentN = -1;
  xOverSegmentN = -1;
}

std::string cClickableText::fGetSegmentText(int n) const {
  if (!hasSegment(n)) return "";
  const auto& s = xSegmentList[static_cast<std::size_t>(n)];
  return Characters(pText()).slice(s.start, s.end);
}

unsigned cClickableText::fGetSegmentColor(int n) const {
  if (!hasSegment(n)) return pTextColor();
  const auto& s = xSegmentList[static_cast<std::size_t>(n)];
  return fGetTextColor(s.start, s.end);
}

void cClickableText::fSetSegmentColor(int n, unsigned vColor) {
  if (!hasSegment(n)) return;
  const auto& s = xSegmentList[static_cast<std::size_t>(n)];
  fSetTextColor(vColor, s.start, s.end);
}

std::optional<Rect> cClickableText::fGetSegmentBoundaries(int n) const {
  if (!hasSegment(n)) return std::nullopt;
  const auto& s = xSegmentList[static_cast<std::size_t>(n)];
  // The segment's last character is the one before its end.
  return fGetTextBoundaries(s.start, std::max(s.start, s.end - 1));
}

int cClickableText::fGetSegmentAtPos(Point vPos) const {
  if (xSegmentList.empty()) return -1;
  const int i = fGetCharIndexAtPos(vPos);
  if (i < 0) return -1;
  // Where segments overlap, the first in the list wins; an empty one never matches.
  for (std::size_t n = 0; n < xSegmentList.size(); ++n)
    if (xSegmentList[n].start <= i && i < xSegmentList[n].end) return static_cast<int>(n);
  return -1;
}

void cClickableText::highlight(std::int32_t vColor) {
  // Equal plain and HTML text means there is no markup, so one colour is enough to undo the
  // highlight. Otherwise the whole HTML is kept, since a single colour could not bring back
  // differently coloured runs.
  if (pText() == pHtmlText()) {
    xOriginalHtmlText.clear();
    xOriginalColor = static_cast<std::int32_t>(fGetSegmentColor(xSegmentN));
  } else {
    xOriginalHtmlText = pHtmlText();
  }
  fSetSegmentColor(xSegmentN, static_cast<unsigned>(vColor));
}

void cClickableText::restore() {
  if (xOriginalHtmlText.empty())
    fSetSegmentColor(xSegmentN, static_cast<unsigned>(xOriginalColor));
  else
    pHtmlText(xOriginalHtmlText);
}

bool cClickableText::fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  // Taken before any handler changes the indices, so it describes the state the signal found.
  const bool highlighted = hasSegment(xSegmentN) && xSegmentN == xOverSegmentN;
  if (vSignal == Signal_MouseMove) return onMouseMove(vTarget, vData);
  if (vSignal == Signal_MouseDown) {
    if (hasSegment(xOverSegmentN)) {
      if (highlighted) {
        // The look was saved on hover; calling highlight here would save the over colour as the
        // original.
        fSetSegmentColor(xSegmentN, static_cast<unsigned>(xDownColor));
      } else {
        // Reached when a press was dragged from one segment to another and released there: the old
        // segment is still active until this new press takes over.
        xSegmentN = xOverSegmentN;
        highlight(xDownColor);
      }
    }
    return true;
  }
  if (vSignal == Signal_MouseUp) {
    if (highlighted) fSetSegmentColor(xSegmentN, static_cast<unsigned>(xOverColor));
    return true;
  }
  if (vSignal == Signal_MouseOut) {
    if (highlighted) restore();
    // xSegmentN stays, so a pressed segment lights up again if the pointer returns while still
    // held.
    xOverSegmentN = -1;
    return true;
  }
  // Only a click on the segment it was pressed on reaches the module.
  if (vSignal == Signal_Click) return highlighted;
  return cTextField::fOnSignal(vTarget, vSignal, vData);
}

bool cClickableText::onMouseMove(cObject* vTarget, const Value& vData) {
  const int n = fGetSegmentAtPos(pMousePos());
  if (n != xOverSegmentN) {
    if (hasSegment(xSegmentN) && xSegmentN == xOverSegmentN) restore();
    xOverSegmentN = n;
    const bool held = cSys::pDown() != nullptr;
    // While the button is held the pressed segment stays active, so dragging across other segments
    // highlights none of them.
    if (!held) xSegmentN = n;
    // hasSegment is needed because both indices are -1 off the segments and would compare equal.
    if (hasSegment(xSegmentN) && xSegmentN == xOverSegmentN)
      highlight(held ? xDownColor : xOverColor);
  }
  if (hasSegment(xSegmentN)) {
    cSys::fSetCursor(xSegmentCursor);
    return true;
  }
  return cTextField::fOnSignal(vTarget, Signal_MouseMove, vData);
}
