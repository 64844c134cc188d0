// Run bookkeeping: split at range edges, change, and join equal neighbours again.
#include "TextRuns.h"

#include <algorithm>

namespace {
template <class T>
void take(std::optional<T>& vInto, const std::optional<T>& vFrom) {
  if (vFrom) vInto = vFrom;
}
// A field that has been opened stays open, since a later run with a value differs from it and
// resets it again.
template <class T>
void keepShared(std::optional<T>& vInto, const std::optional<T>& vOther) {
  if (vInto != vOther) vInto.reset();
}
}  // namespace

TextFormat TextRuns::merged(const TextFormat& vBase, const TextFormat& vOver) {
  TextFormat f = vBase;
  take(f.font, vOver.font);
  take(f.size, vOver.size);
  take(f.color, vOver.color);
  take(f.bold, vOver.bold);
  take(f.italic, vOver.italic);
  take(f.underline, vOver.underline);
  take(f.align, vOver.align);
  take(f.leading, vOver.leading);
  return f;
}

// Leaves exactly one run even at length 0, so an empty text still has a format to type in. A
// negative length counts as 0.
void TextRuns::reset(int vLength, const TextFormat& vFormat) {
  mRuns.assign(1, Run{0, std::max(vLength, 0), vFormat});
}

void TextRuns::append(int vLength, const TextFormat& vFormat) {
  if (vLength <= 0) return;
  // Runs stay contiguous: the new one begins where the last ended. An equal format just extends
  // the last run, and an empty last run is replaced, so reset(0, A) and then append(3, B) leaves
  // the single run 0..3 in B.
  int at = length();
  if (!mRuns.empty() && mRuns.back().format == vFormat)
    mRuns.back().end += vLength;
  else if (!mRuns.empty() && mRuns.back().begin == mRuns.back().end)
    mRuns.back() = Run{at, at + vLength, vFormat};
  else
    mRuns.push_back(Run{at, at + vLength, vFormat});
}

// Only a cut strictly inside a run does anything: 0..10 at 4 becomes 0..4 and 4..10, while a cut
// at 0 or 10 changes nothing.
void TextRuns::split(int vAt) {
  for (std::size_t i = 0; i < mRuns.size(); ++i) {
    Run& r = mRuns[i];
    if (r.begin < vAt && vAt < r.end) {
      // The tail is copied out first, because the insert may move the runs and leave r dangling;
      // hence also the return right after it.
      Run tail{vAt, r.end, r.format};
      r.end = vAt;
      mRuns.insert(mRuns.begin() + static_cast<long>(i) + 1, tail);
      return;
    }
  }
}

void TextRuns::join() {
  std::vector<Run> out;
  for (const auto& r : mRuns) {
    // Empty runs are dropped unless one is all there is, as it carries the format of an empty
    // text.
    if (r.begin == r.end && mRuns.size() > 1) continue;
    if (!out.empty() && out.back().format == r.format)
      out.back().end = r.end;
    else
      out.push_back(r);
  }
  mRuns = std::move(out);
}

void TextRuns::apply(const TextFormat& vFormat, int vBegin, int vEnd) {
  int len = length();
  if (vBegin < 0 && vEnd < 0) vBegin = 0, vEnd = len;
  vBegin = std::clamp(vBegin, 0, len);
  // A negative end alone means the end of the text: with length 10, 4 and -1 give 4..10.
  vEnd = std::clamp(vEnd < 0 ? len : vEnd, vBegin, len);
  if (vBegin == vEnd) {
    // An empty text still keeps its look for what is typed into it.
    if (len == 0 && !mRuns.empty()) mRuns[0].format = merged(mRuns[0].format, vFormat);
    return;
  }
  // After both cuts each run lies wholly inside or wholly outside the range, so the loop can
  // change whole runs.
  split(vBegin);
  split(vEnd);
  for (auto& r : mRuns)
    if (r.begin >= vBegin && r.end <= vEnd) r.format = merged(r.format, vFormat);
  join();
}

TextFormat TextRuns::get(int vBegin, int vEnd) const {
  if (mRuns.empty()) return {};
  int len = length();
  if (vBegin < 0 && vEnd < 0) vBegin = 0, vEnd = len;
  vBegin = std::clamp(vBegin, 0, len);
  vEnd = std::clamp(vEnd < 0 ? len : vEnd, vBegin, len);
  if (vBegin == vEnd) {
    // Position 4 reads character 3, and position 0 reads the first. The test for r.end == len
    // catches the empty text, where no run ends beyond 0.
    int at = std::max(0, vBegin - 1);
    for (const auto& r : mRuns)
      if (at < r.end || r.end == len) return r.format;
  }
  std::optional<TextFormat> out;
  for (const auto& r : mRuns) {
    if (r.end <= vBegin || r.begin >= vEnd) continue;
    if (!out) {
      out = r.format;
      continue;
    }
    keepShared(out->font, r.format.font);
    keepShared(out->size, r.format.size);
    keepShared(out->color, r.format.color);
    keepShared(out->bold, r.format.bold);
    keepShared(out->italic, r.format.italic);
    keepShared(out->underline, r.format.underline);
    keepShared(out->align, r.format.align);
    keepShared(out->leading, r.format.leading);
  }
  return out.value_or(TextFormat{});
}

// Cuts at both edges, keeps the runs before, places one new run, and moves the runs after.
// Replacing 3..5 of 10 characters with 4 gives a shift of 4 - 2 = 2, so the run 5..10 becomes
// 7..12. Runs inside the removed range are not copied.
void TextRuns::replace(int vBegin, int vEnd, int vLength, const TextFormat& vFormat) {
  int len = length();
  vBegin = std::clamp(vBegin, 0, len);
  vEnd = std::clamp(vEnd, vBegin, len);
  split(vBegin);
  split(vEnd);
  std::vector<Run> out;
  int shift = vLength - (vEnd - vBegin);
  bool placed = false;
  for (const auto& r : mRuns) {
    // An empty run at the start is not kept: it would hold its old format in front of the new
    // text.
    if (r.end <= vBegin && !(r.begin == r.end && vBegin == 0)) {
      out.push_back(r);
      continue;
    }
    if (!placed) {
      out.push_back(Run{vBegin, vBegin + vLength, vFormat});
      placed = true;
    }
    if (r.begin >= vEnd && r.end > r.begin)
      out.push_back(Run{r.begin + shift, r.end + shift, r.format});
  }
  // Reached when the new text goes after the last run, or when there were no runs.
  if (!placed) out.push_back(Run{vBegin, vBegin + vLength, vFormat});
  mRuns = std::move(out);
  join();
  if (mRuns.empty()) mRuns.push_back(Run{0, 0, vFormat});
}
