// Timeline clip wrappers: label lookups over the clip's labels, kept in frame order.
#include "cMovieClip.h"

#include "Error.h"

// Wraps timeline clips and answers questions about their labels by scanning the peer's label list
// on each call. The wrapper keeps no copy of frames or labels, so answers follow the clip's
// present state. Construction wraps the children first, through cSprite, then checks the kind and
// stops the clip.
cMovieClip::cMovieClip(const ElementPtr& vElement) : cSprite(vElement) {
  if (mPeer->kind() != ElementKind::Clip)
    throw Error("cMovieClip() " + mPeer->name() + " is not a timeline clip");
  fStop();
}

std::optional<std::string> cMovieClip::pCurrentLabel() const {
  const FrameLabel* best = nullptr;
  const int frame = pCurrentFrame();
  // With labels on frames 5 and 10, frame 7 gives the one on 5 and frame 3 gives none. Of several
  // on one frame, the first wins.
  for (const auto& l : mPeer->labels())
    if (l.frame <= frame && (!best || l.frame > best->frame)) best = &l;
  if (!best) return std::nullopt;
  return best->name;
}

bool cMovieClip::fHasLabel(const std::string& vLabel) const {
  for (const auto& l : mPeer->labels())
    if (l.name == vLabel) return true;
  return false;
}

int cMovieClip::fGetLabelFrame(const std::string& vLabel) const {
  for (const auto& l : mPeer->labels())
    if (l.name == vLabel) return l.frame;
  throw Error("cMovieClip.fGetLabelFrame() no " + vLabel + " in " + mPeer->name());
}

std::vector<std::string> cMovieClip::fGetFrameLabels(int vFrame) const {
  if (vFrame == 0) vFrame = pCurrentFrame();
  std::vector<std::string> out;
  for (const auto& l : mPeer->labels())
    if (l.frame == vFrame) out.push_back(l.name);
  return out;
}
