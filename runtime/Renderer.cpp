// The frame is kept between renders. Each render lists the drawn elements in order with a
// signature of everything that decides their pixels; elements whose signature changed, that
// appeared or that went away mark their old and new boxes, and only those boxes are drawn again.
// When the order of the remaining elements changed, the whole frame is drawn again.
#include "Renderer.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <unordered_set>

#include "NodeGraphics.h"
#include "Runtime.h"
#include "TextLayout.h"

namespace {

constexpr double kFocalLength = 983;  // device pixels: a 55-degree view over a 1024-wide stage
// Kept looks beyond these bytes go, the least recently drawn first; a look drawn again is drawn
// anew from the element.
constexpr std::size_t kCacheLimit = 16u << 20;
// At four bytes a pixel a 1024 by 768 picture takes 3,145,728 bytes, so five fit and a sixth goes
// over. Pictures drawn in the current frame are spared by trimCache, so the total may stay above
// this limit.
constexpr std::size_t kBitmapLimit = 16u << 20;
// Looks drawn once are remembered for so many frames in wait of their second use.
constexpr std::uint64_t kSeenFrames = 256;
// In pixels. At four bytes each this is exactly kCacheLimit, so a single kept look cannot exceed
// the cache on its own.
constexpr double kMaxCachedArea = 2048.0 * 2048.0;

// A running 64-bit hash for signatures and cache keys. The order of the add calls matters, so
// values that are to compare equal must be fed in the same order. An int must be cast by the
// caller, since it converts equally well to the integer and the double overload.
struct Hash {
  std::uint64_t h = 1469598103934665603ull;
  Hash& add(std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return *this;
  }
  // Doubles go in by their bits, with no tolerance: 0.0 and -0.0 differ. That costs at most a
  // needless redraw.
  Hash& add(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return add(bits);
  }
  Hash& add(const void* p) {
    return add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)));
  }
  Hash& add(const Matrix& m) { return add(m.a).add(m.b).add(m.c).add(m.d).add(m.tx).add(m.ty); }
  Hash& add(const ColorTransform& c) {
    return add(c.redMultiplier)
        .add(c.greenMultiplier)
        .add(c.blueMultiplier)
        .add(c.alphaMultiplier)
        .add(c.redOffset)
        .add(c.greenOffset)
        .add(c.blueOffset)
        .add(c.alphaOffset);
  }
};

// The parent's transform applied after the child's, as in the display tree.
ColorTransform concat(const ColorTransform& p, const ColorTransform& c) {
  // The child maps v to v * cm + co and the parent maps that result again, so the child's offset
  // is scaled by the parent's multiplier. With a child of 0.5 and +100 and a parent of 0.5 and
  // +10, the result is 0.25 and +60: 200 becomes 110 either way.
  return {c.redMultiplier * p.redMultiplier,
          c.greenMultiplier * p.greenMultiplier,
          c.blueMultiplier * p.blueMultiplier,
          c.alphaMultiplier * p.alphaMultiplier,
          c.redOffset * p.redMultiplier + p.redOffset,
          c.greenOffset * p.greenMultiplier + p.greenOffset,
          c.blueOffset * p.blueMultiplier + p.blueOffset,
          c.alphaOffset * p.alphaMultiplier + p.alphaOffset};
}

// Whether the transform does more than fade.
bool tints(const ColorTransform& c) {
  // The alpha multiplier is left out on purpose: it can be applied while painting, whereas
  // everything tested here needs transformPixels to visit the pixels.
  return c.redMultiplier != 1 || c.greenMultiplier != 1 || c.blueMultiplier != 1 ||
         c.redOffset != 0 || c.greenOffset != 0 || c.blueOffset != 0 || c.alphaOffset != 0;
}

cairo_matrix_t toCairo(const Matrix& m) {
  cairo_matrix_t c;
  cairo_matrix_init(&c, m.a, m.b, m.c, m.d, m.tx, m.ty);
  return c;
}

// Grows the box by vGrow on each side, then rounds outwards to whole pixels. With x 10.4, width
// 5.2 and a grow of 1 the edges 9.4 and 16.6 become 9 and 17. The extra pixel leaves room for
// antialiased edges.
Rect roundOut(const Rect& r, double vGrow) {
  double l = std::floor(r.x - vGrow), t = std::floor(r.y - vGrow);
  double rr = std::ceil(r.x + r.width + vGrow), b = std::ceil(r.y + r.height + vGrow);
  return {l, t, rr - l, b - t};
}

// Boxes that merely touch share no pixels and give the default Rect, which overlaps relies on
// being empty.
Rect intersect(const Rect& a, const Rect& b) {
  double l = std::max(a.x, b.x), t = std::max(a.y, b.y);
  double r = std::min(a.x + a.width, b.x + b.width), bt = std::min(a.y + a.height, b.y + b.height);
  if (r <= l || bt <= t) return {};
  return {l, t, r - l, bt - t};
}

bool overlaps(const Rect& a, const Rect& b) {
  return !intersect(a, b).empty();
}

void setColour(cairo_t* cr, unsigned rgb, double alpha) {
  cairo_set_source_rgba(cr, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0,
                        (rgb & 255) / 255.0, alpha);
}

// The colour transform applied to every pixel of a premultiplied ARGB surface.
void transformPixels(cairo_surface_t* s, const ColorTransform& c) {
  // Cairo must finish pending drawing before the pixels are read directly, and must be told
  // afterwards with cairo_surface_mark_dirty that they changed.
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s);
  auto clamp = [](double v) { return std::clamp(v, 0.0, 255.0); };
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 0; x < w; ++x) {
      std::uint32_t px = row[x];
      double a = px >> 24;
      // A clear pixel stays clear unless a positive alpha offset makes it visible; its colour then
      // starts from 0.
      if (a == 0 && c.alphaOffset <= 0) continue;
      // Offsets apply to plain colours, so the premultiplication is undone first and redone at the
      // end. With alpha 128 and stored red 64, red is 127.5; an offset of 50 makes it 177.5, and
      // 177.5 * 128 / 255 is stored as 89.
      double un = a > 0 ? 255.0 / a : 0;
      double r = ((px >> 16) & 255) * un, g = ((px >> 8) & 255) * un, b = (px & 255) * un;
      double na = clamp(a * c.alphaMultiplier + c.alphaOffset);
      double nr = clamp(r * c.redMultiplier + c.redOffset);
      double ng = clamp(g * c.greenMultiplier + c.greenOffset);
      double nb = clamp(b * c.blueMultiplier + c.blueOffset);
      double k = na / 255.0;
      row[x] = (static_cast<std::uint32_t>(na + 0.5) << 24) |
               (static_cast<std::uint32_t>(nr * k + 0.5) << 16) |
               (static_cast<std::uint32_t>(ng * k + 0.5) << 8) |
               static_cast<std::uint32_t>(nb * k + 0.5);
    }
  }
  cairo_surface_mark_dirty(s);
}

// Leaves the path current for the caller to fill or stroke. Cairo converts points as they are
// added, so the matrix has to be set before this call.
void pathOf(cairo_t* cr, const std::vector<PathSegment>& vSegments) {
  cairo_new_path(cr);
  for (const auto& s : vSegments) {
    switch (s.op) {
      case PathSegment::Op::Move:
        cairo_move_to(cr, s.p[0].x, s.p[0].y);
        break;
      case PathSegment::Op::Line:
        cairo_line_to(cr, s.p[0].x, s.p[0].y);
        break;
      case PathSegment::Op::Cubic:
        cairo_curve_to(cr, s.p[0].x, s.p[0].y, s.p[1].x, s.p[1].y, s.p[2].x, s.p[2].y);
        break;
      case PathSegment::Op::Close:
        cairo_close_path(cr);
        break;
    }
  }
}

// The element's own transform without the narrowing that rotation about the vertical axis adds.
Matrix flatMatrix(const Node& n) {
  // Rotation is in degrees and scaling comes before it: at 90 degrees with scaleX 2, the point (1,
  // 0) lands 2 below the element's position.
  double r = n.rotation() * std::numbers::pi / 180;
  double c = std::cos(r), s = std::sin(r);
  return {c * n.scaleX(), s * n.scaleX(), -s * n.scaleY(), c * n.scaleY(), n.x(), n.y()};
}

bool turned(const Node& n) {
  // Whole turns count as not turned. The second test catches angles a rounding error short of 360,
  // which fmod leaves near 360 instead of near 0.
  double a = std::fmod(std::abs(n.rotationY()), 360.0);
  return a > 1e-9 && std::abs(a - 360.0) > 1e-9;
}

bool isContainer(const Node& n) {
  return n.kind() == ElementKind::Clip || n.kind() == ElementKind::Container;
}

// A container's own drawing, when it has one that shows.
const NodeGraphics* drawingOf(const Node& n) {
  const NodeGraphics* g = isContainer(n) ? n.drawing() : nullptr;
  return g && !g->empty() ? g : nullptr;
}

// Whether the element draws something of its own, under any children.
bool drawsItself(const Node& n) {
  // collect, drawPerspective and drawInto ask this before drawing, because drawLeafDirect
  // dereferences a leaf's symbol without a check.
  return isContainer(n) ? drawingOf(n) != nullptr : n.symbol() != nullptr;
}

// For a container this is the box of its own drawing alone, since its children are listed as items
// with boxes of their own.
Rect leafBox(const Node& n) {
  if (n.kind() == ElementKind::Text) return n.textBox();
  if (const NodeGraphics* g = drawingOf(n)) return g->bounds();
  return n.localBounds();
}

std::uint64_t drawingVersion(const Node& n) {
  const NodeGraphics* g = drawingOf(n);
  return g ? g->version() : 0;
}

void drawPen(cairo_t* cr, const NodeGraphics& vDrawing, double vAlpha) {
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (const auto& p : vDrawing.parts()) {
    if (!p.fill && !p.line) continue;
    pathOf(cr, p.path);
    if (p.fill) {
      setColour(cr, p.fill->color, p.fill->alpha * vAlpha);
      // The path is kept so that the line can follow the same outline, on top of the fill.
      cairo_fill_preserve(cr);
    }
    if (p.line) {
      double w = p.line->width;
      if (w <= 0) {
        // The thinnest line: one device pixel whatever the scale.
        double dx = 1, dy = 1;
        // The line width is measured in the element's units, so one device pixel is converted
        // back: at a scale of 2 it is 0.5 units.
        cairo_device_to_user_distance(cr, &dx, &dy);
        w = std::max(std::abs(dx), std::abs(dy));
      }
      setColour(cr, p.line->color, p.line->alpha * vAlpha);
      cairo_set_line_width(cr, w);
      cairo_stroke(cr);
    }
    // A part with a fill but no line still has its path here, because the fill preserved it.
    cairo_new_path(cr);
  }
}

}  // namespace

Renderer::Renderer(int vWidth, int vHeight, double vScale)
    : mWidth(std::max(1, vWidth)), mHeight(std::max(1, vHeight)), mScale(vScale) {
  mFrame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, mWidth, mHeight);
}

// Pictures that failed to load are kept with a null surface, hence the check. A frame handed out
// by drawAlone survives this, as the caller holds its own reference.
Renderer::~Renderer() {
  dropCache();
  for (auto& [_, b] : mBitmaps)
    if (b.surface) cairo_surface_destroy(b.surface);
  cairo_surface_destroy(mFrame);
}

// Decoded pictures are kept. The memory of looks seen once goes too, so a look must again be drawn
// twice before it is stored.
void Renderer::dropCache() {
  for (auto& [_, c] : mCache) cairo_surface_destroy(c.surface);
  mCache.clear();
  mCacheBytes = 0;
  mSeen.clear();
}

// Returns plain, not premultiplied, ARGB. Outside the frame the answer is 0, the same as for a
// clear pixel. Half of the alpha is added to round to nearest: a stored 64 at alpha 128 gives
// (16320 + 64) / 128 = 128.
std::uint32_t Renderer::pixel(int vX, int vY) const {
  if (vX < 0 || vY < 0 || vX >= mWidth || vY >= mHeight) return 0;
  cairo_surface_flush(mFrame);
  const unsigned char* data = cairo_image_surface_get_data(mFrame);
  std::uint32_t px = reinterpret_cast<const std::uint32_t*>(
      data + vY * cairo_image_surface_get_stride(mFrame))[vX];
  std::uint32_t a = px >> 24;
  if (a == 0) return 0;
  auto un = [&](std::uint32_t v) { return std::min<std::uint32_t>(255, (v * 255 + a / 2) / a); };
  return (a << 24) | (un((px >> 16) & 255) << 16) | (un((px >> 8) & 255) << 8) | un(px & 255);
}

bool Renderer::writePng(const std::string& vPath) const {
  return cairo_surface_write_to_png(mFrame, vPath.c_str()) == CAIRO_STATUS_SUCCESS;
}

// The surface returned belongs to mBitmaps, so callers must not destroy it. The frame stamp
// protects it from trimCache for the rest of this frame.
cairo_surface_t* Renderer::bitmap(const std::string& vFile) {
  auto it = mBitmaps.find(vFile);
  if (it != mBitmaps.end()) {
    it->second.frame = mFrameNo;
    return it->second.surface;
  }
  // Decoded when first drawn, not when its module loads: most of a module's pictures are on
  // frames that are never shown together.
  cairo_surface_t* s = cairo_image_surface_create_from_png(vFile.c_str());
  Bitmap b;
  if (cairo_status_t status = cairo_surface_status(s); status != CAIRO_STATUS_SUCCESS) {
    // A picture that does not read draws nothing, and the log names it once: it stays in the
    // list as a failure.
    Runtime& rt = Runtime::get();
    if (rt.started())
      rt.trace("picture " + vFile + " cannot be read: " + cairo_status_to_string(status));
    cairo_surface_destroy(s);
    s = nullptr;
  } else {
    b.bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(s)) *
              static_cast<std::size_t>(cairo_image_surface_get_height(s));
  }
  b.surface = s;
  b.frame = mFrameNo;
  mBitmapBytes += b.bytes;
  mBitmaps[vFile] = b;
  return s;
}

// ---- the list of drawn elements ----

void Renderer::collect(const Node& n, const Matrix& vParent, const ColorTransform& vCt, int vClip,
                       std::vector<Item>& out, bool vOnlyVisible) {
  // Walks the subtree depth first and appends items in drawing order, parents before children.
  // vClip is an index into mClips, with -1 for no clip. A hidden or fully faded element takes its
  // whole subtree with it.
  if (vOnlyVisible && (!n.visible() || n.alpha() <= 0)) return;
  ColorTransform own = n.colorTransform();
  own.alphaMultiplier *= n.alpha();
  ColorTransform ct = concat(vCt, own);
  // A positive alpha offset can still make something show when the multiplier is 0, so both are
  // tested.
  if (ct.alphaMultiplier <= 0 && ct.alphaOffset <= 0) return;

  // A turned element becomes one item for its whole subtree, because the perspective has to bend
  // it as one picture. drawPerspective collects the children again when it draws.
  if (turned(n)) {
    Item it;
    it.node = &n;
    it.perspective = true;
    it.flat = vParent * flatMatrix(n);
    it.m = it.flat;
    it.ct = ct;
    it.clip = vClip;
    // The signature covers everything below, drawn flat.
    std::vector<Item> inner;
    // The inner items serve only for their signatures: a change in any listed descendant changes
    // this hash and so redraws the turned element. They are collected without the outer colour or
    // clip, which are added to the hash here.
    Hash h;
    h.add(it.flat).add(n.rotationY()).add(ct).add(static_cast<std::uint64_t>(vClip));
    Matrix content = it.flat;
    if (auto sr = n.scrollRect()) content = content * Matrix{1, 0, 0, 1, -sr->x, -sr->y};
    for (const auto& c : n.children()) collect(*c, content, {}, -1, inner, true);
    if (!isContainer(n) || drawingOf(n)) {
      Item leaf;
      leaf.node = &n;
      leaf.m = it.flat;
      inner.insert(inner.begin(), leaf);
      h.add(n.symbol().get()).add(n.contentVersion()).add(drawingVersion(n));
    }
    for (const auto& i : inner) h.add(i.sig).add(static_cast<const void*>(i.node));
    it.sig = h.h;
    // The turned element stays within its flat box widened by the perspective.
    Rect flatBox = it.flat.apply(n.localBounds());
    // Half of the longer side is added on every side: a flat box of 200 by 100 grows by 100 each
    // way.
    double grow = std::max(flatBox.width, flatBox.height) * 0.5;
    it.bounds = intersect(roundOut(flatBox, grow), clipBounds(vClip));
    // An item without visible bounds is not listed, so render treats it as gone and clears the
    // place where it was last drawn.
    if (!it.bounds.empty()) out.push_back(it);
    return;
  }

  Matrix m = vParent * n.localMatrix();
  int clip = vClip;
  Matrix content = m;
  if (auto sr = n.scrollRect()) {
    // The clip sits at the element's origin while the content moves beneath it: with a scroll
    // rectangle at x 30, the content's x 30 shows at 0. mClips and mClipParent must grow together,
    // since one index serves both and the parent links form the chain of enclosing clips.
    mClips.push_back({m, {0, 0, sr->width, sr->height}});
    mClipParent.push_back(vClip);
    clip = static_cast<int>(mClips.size()) - 1;
    content = m * Matrix{1, 0, 0, 1, -sr->x, -sr->y};
  }
  // A container's own drawing lies under its children.
  if (drawsItself(n)) collectLeaf(n, content, ct, clip, out);
  if (isContainer(n))
    for (const auto& c : n.children()) collect(*c, content, ct, clip, out, vOnlyVisible);
}

void Renderer::collectLeaf(const Node& n, const Matrix& content, const ColorTransform& ct, int clip,
                           std::vector<Item>& out) {
  // The signature stands for all that decides the pixels. A property that drawLeafDirect newly
  // reads must change one of the values added here, or old pixels stay on the frame.
  Item it;
  it.node = &n;
  it.m = content;
  it.ct = ct;
  it.clip = clip;
  Hash h;
  h.add(content).add(ct).add(n.symbol().get()).add(n.contentVersion()).add(drawingVersion(n));
  // Clips go in by value, not by index, because the indices are handed out anew in each render.
  // Scrolling or moving an outer clip thus redraws what lies inside it.
  for (int c = clip; c >= 0; c = mClipParent[static_cast<std::size_t>(c)])
    h.add(mClips[static_cast<std::size_t>(c)].m)
        .add(mClips[static_cast<std::size_t>(c)].r.x)
        .add(mClips[static_cast<std::size_t>(c)].r.y)
        .add(mClips[static_cast<std::size_t>(c)].r.width)
        .add(mClips[static_cast<std::size_t>(c)].r.height);
  if (n.kind() == ElementKind::Text) {
    h.add(std::hash<std::string>{}(n.text()));
    // Focus decides whether the selection and caret are drawn, so gaining or losing it has to
    // count as a change.
    h.add(static_cast<std::uint64_t>(Runtime::get().focus().get() == &n));
  }
  it.sig = h.h;
  it.bounds = intersect(roundOut(content.apply(leafBox(n)), 1), clipBounds(clip));
  if (!it.bounds.empty()) out.push_back(it);
}

Rect Renderer::clipBounds(int vClip) const {
  // The huge starting box stands for no limit. A rotated clip contributes its upright bounding
  // box, so the result may be too large but not too small; applyClips does the exact cut.
  Rect r{-1e6, -1e6, 2e6, 2e6};
  for (int c = vClip; c >= 0; c = mClipParent[static_cast<std::size_t>(c)]) {
    const Clip& k = mClips[static_cast<std::size_t>(c)];
    r = intersect(r, roundOut(k.m.apply(k.r), 1));
  }
  return r;
}

void Renderer::applyClips(cairo_t* cr, int vClip) const {
  for (int c = vClip; c >= 0; c = mClipParent[static_cast<std::size_t>(c)]) {
    const Clip& k = mClips[static_cast<std::size_t>(c)];
    cairo_matrix_t cm = toCairo(k.m);
    // The path is not part of what cairo saves, so the rectangle built under the clip's matrix
    // survives the restore. Clipping after the restore makes the clip last beyond this loop; the
    // caller's own save and restore must remove it.
    cairo_save(cr);
    cairo_set_matrix(cr, &cm);
    cairo_rectangle(cr, k.r.x, k.r.y, k.r.width, k.r.height);
    cairo_restore(cr);
    cairo_clip(cr);
  }
}

// ---- drawing ----

Rect Renderer::render(const Node& vRoot, const std::string& vMessage) {
  // The number goes up before anything is drawn, because looks and pictures are stamped with it
  // and trimCache judges their age by it.
  ++mFrameNo;
  // Item clip indices point into these lists, so they are rebuilt together with the items.
  mClips.clear();
  mClipParent.clear();
  std::vector<Item> items;
  Matrix root{mScale, 0, 0, mScale, mOrigin.x, mOrigin.y};
  collect(vRoot, root, {}, -1, items, true);
  Rect frame{0, 0, static_cast<double>(mWidth), static_cast<double>(mHeight)};

  std::vector<Rect> damage;
  bool full = mFull;
  std::unordered_map<const Node*, Drawn> now;
  now.reserve(items.size());
  std::size_t lastOrder = 0;
  bool firstSeen = true;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Item& it = items[i];
    now[it.node] = {it.sig, it.bounds, i};
    auto old = mLast.find(it.node);
    if (old == mLast.end()) {
      damage.push_back(it.bounds);
      continue;
    }
    // Elements known from the last frame must come in rising old order. If A, B, C had 0, 1, 2 and
    // now come as B, A, C, then 0 follows 1 and everything is redrawn. Removed elements leave a
    // gap that still rises, and new ones are skipped above.
    if (!firstSeen && old->second.order < lastOrder) full = true;
    firstSeen = false;
    lastOrder = old->second.order;
    if (old->second.sig != it.sig) {
      damage.push_back(old->second.bounds);
      damage.push_back(it.bounds);
    }
  }
  std::vector<const Node*> gone;
  // A node in mLast may have been destroyed since the last frame, so these pointers serve as keys
  // and must not be dereferenced. An element that was hidden or moved out of view also counts as
  // gone.
  for (const auto& [node, d] : mLast)
    if (!now.count(node)) {
      damage.push_back(d.bounds);
      gone.push_back(node);
    }
  mLast = std::move(now);

  // The message box at the bottom of the stage.
  Rect messageBounds;
  if (!vMessage.empty())
    messageBounds = {0, mHeight - 80.0 * mScale, double(mWidth), 80.0 * mScale};
  // Both the old and the new box are damaged, so that clearing a message brings back the stage
  // beneath it.
  if (vMessage != mLastMessage) {
    damage.push_back(mLastMessageBounds);
    damage.push_back(messageBounds);
    mLastMessage = vMessage;
    mLastMessageBounds = messageBounds;
  }

  Rect area;
  if (full) {
    area = frame;
  } else {
    // The damage is merged into one enclosing box: changes at (0, 0) and (90, 90), each 10 by 10,
    // redraw a 100 by 100 area.
    for (const auto& d : damage) area = area.united(intersect(d, frame));
  }
  mFull = false;
  mDrawn = 0;
  // Nothing changed on the frame, but looks owned by vanished elements must still be dropped.
  if (area.empty()) {
    trimCache(gone);
    return {};
  }

  cairo_t* cr = cairo_create(mFrame);
  // Items that overlap the area are drawn whole, and this clip keeps them from painting a second
  // time over unchanged pixels outside it.
  cairo_rectangle(cr, area.x, area.y, area.width, area.height);
  cairo_clip(cr);
  // SOURCE replaces the old pixels. With OVER, a transparent background would leave them standing.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  if (mTransparent)
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
  else
    cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  drawItems(cr, items, &area);
  if (!vMessage.empty() && overlaps(messageBounds, area)) drawMessage(cr, vMessage);
  cairo_destroy(cr);
  cairo_surface_flush(mFrame);
  // Trimming waits until after the drawing, so that everything used in this frame carries its
  // number.
  trimCache(gone);
  return area;
}

void Renderer::drawItems(cairo_t* cr, const std::vector<Item>& vItems, const Rect* vOnly) {
  for (const auto& it : vItems) {
    // Without vOnly every item is drawn, whatever its bounds.
    if (vOnly && !overlaps(it.bounds, *vOnly)) continue;
    ++mDrawn;
    cairo_save(cr);
    applyClips(cr, it.clip);
    if (it.perspective)
      drawPerspective(cr, it);
    else
      drawItem(cr, it);
    cairo_restore(cr);
  }
}

void Renderer::drawLeafDirect(cairo_t* cr, const Node& n, const Matrix& vM,
                              const ColorTransform& vCt) {
  // Replaces the context's matrix, so vM must hold the full transform to the target, and leaves
  // the identity behind. Of vCt only the alpha multiplier is used; tinting is up to the callers.
  // Clips set for pictures and text remain, so the context needs a save and restore around this or
  // must be thrown away afterwards.
  cairo_matrix_t cm = toCairo(vM);
  cairo_set_matrix(cr, &cm);
  double alpha = vCt.alphaMultiplier;
  if (isContainer(n)) {
    if (const NodeGraphics* g = drawingOf(n)) drawPen(cr, *g, alpha);
    cairo_identity_matrix(cr);
    return;
  }
  const Symbol& s = *n.symbol();
  switch (n.kind()) {
    case ElementKind::Shape: {
      pathOf(cr, s.path.segments());
      if (s.fill) {
        setColour(cr, *s.fill, s.fillAlpha * alpha);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        if (s.stroke)
          cairo_fill_preserve(cr);
        else
          cairo_fill(cr);
      }
      if (s.stroke) {
        setColour(cr, *s.stroke, alpha);
        cairo_set_line_width(cr, s.strokeWidth);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
      }
      cairo_new_path(cr);
      break;
    }
    case ElementKind::Bitmap: {
      cairo_surface_t* img = bitmap(s.file);
      if (!img) break;
      double iw = cairo_image_surface_get_width(img), ih = cairo_image_surface_get_height(img);
      // A size given by the symbol wins over the file's own, each side by itself: a 200 by 100
      // picture with width 100 and height 0 is scaled by 0.5 across and 1 down.
      double w = s.width > 0 ? s.width : iw, h = s.height > 0 ? s.height : ih;
      cairo_scale(cr, w / iw, h / ih);
      cairo_set_source_surface(cr, img, 0, 0);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
      cairo_rectangle(cr, 0, 0, iw, ih);
      cairo_clip(cr);
      cairo_paint_with_alpha(cr, alpha);
      break;
    }
    case ElementKind::Video: {
      // The video backend paints its frames over this box.
      cairo_rectangle(cr, 0, 0, s.width, s.height);
      cairo_set_source_rgba(cr, 0, 0, 0, alpha);
      cairo_fill(cr);
      break;
    }
    case ElementKind::Text: {
      Rect box = n.textBox();
      cairo_rectangle(cr, box.x, box.y, box.width, box.height);
      cairo_clip(cr);
      if (n.background()) {
        setColour(cr, n.backgroundColor(), alpha);
        cairo_paint(cr);
      }
      const TextLayout& l = n.layout();
      bool focused = Runtime::get().focus().get() == &n;
      if (focused && n.selectionBegin() < n.selectionEnd()) {
        cairo_set_source_rgba(cr, 0.6, 0.75, 1.0, alpha);
        // The end of the selection is exclusive. Characters without boundaries add nothing, and
        // the boxes are filled together in one go, beneath the text.
        for (int i = n.selectionBegin(); i < n.selectionEnd(); ++i)
          if (auto r = l.charBoundaries(i)) cairo_rectangle(cr, r->x, r->y, r->width, r->height);
        cairo_fill(cr);
      }
      // The layout is drawn without an alpha of its own, so faded text goes into a group first and
      // is then faded as one picture.
      if (alpha < 1) cairo_push_group(cr);
      l.draw(cr);
      if (alpha < 1) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
      }
      if (focused && n.editable()) {
        Rect c = l.caret(n.caretIndex());
        setColour(cr, n.textColor(), alpha);
        cairo_rectangle(cr, c.x, c.y, 1, c.height);
        cairo_fill(cr);
      }
      if (n.border()) {
        setColour(cr, n.borderColor(), alpha);
        cairo_set_line_width(cr, 1);
        // The half unit moves the one-unit line fully inside the box; centred on the edge, its
        // outer half would be cut off by the clip above.
        cairo_rectangle(cr, box.x + 0.5, box.y + 0.5, box.width - 1, box.height - 1);
        cairo_stroke(cr);
      }
      break;
    }
    default:
      break;
  }
  cairo_identity_matrix(cr);
}

void Renderer::drawItem(cairo_t* cr, const Item& it) {
  const Node& n = *it.node;
  // Whole pixels move the raster; the fraction (to an eighth) is part of the raster itself.
  double ix = std::floor(it.m.tx), iy = std::floor(it.m.ty);
  // A tx of 12.3 splits into 12 whole pixels and 0.25, so a move to 40.3 finds the same raster. A
  // fraction such as 0.95 rounds to 1, which is still right because ix is not raised.
  double fx = std::round((it.m.tx - ix) * 8) / 8, fy = std::round((it.m.ty - iy) * 8) / 8;
  Matrix local = it.m;
  local.tx = fx, local.ty = fy;
  Rect box = roundOut(local.apply(leafBox(n)), 1);
  bool tinted = tints(it.ct);
  // An untinted picture already has a decoded surface, so a kept look would be a second copy of
  // it.
  bool plainBitmap = n.kind() == ElementKind::Bitmap && !tinted;
  if (mDirect || plainBitmap || box.width * box.height > kMaxCachedArea || box.empty()) {
    if (tinted) {
      // The element is drawn into a group without any colour transform, then transformPixels
      // applies the whole of it, alpha included. That is why the final paint adds no alpha.
      cairo_push_group(cr);
      drawLeafDirect(cr, n, it.m, {});
      cairo_pattern_t* p = cairo_pop_group(cr);
      cairo_surface_t* s = nullptr;
      cairo_pattern_get_surface(p, &s);
      if (s && cairo_surface_get_type(s) == CAIRO_SURFACE_TYPE_IMAGE) transformPixels(s, it.ct);
      cairo_set_source(cr, p);
      cairo_paint(cr);
      cairo_pattern_destroy(p);
    } else {
      drawLeafDirect(cr, n, it.m, it.ct);
    }
    return;
  }
  Hash key;
  // Texts and container drawings differ from element to element, so they are keyed by the node.
  // Other leaves are keyed by their symbol, and instances with the same matrix, fraction and tint
  // share one raster.
  bool ownLook = n.kind() == ElementKind::Text || isContainer(n);
  key.add(ownLook ? static_cast<const void*>(&n) : static_cast<const void*>(n.symbol().get()))
      .add(local.a)
      .add(local.b)
      .add(local.c)
      .add(local.d)
      .add(fx)
      .add(fy);
  if (tinted) {
    ColorTransform c = it.ct;
    // Fading is applied when the raster is painted, so a fade reuses one look instead of storing
    // one for each step.
    c.alphaMultiplier = 1;
    key.add(c);
  }
  key.add(drawingVersion(n));
  if (n.kind() == ElementKind::Text) {
    key.add(n.contentVersion()).add(std::hash<std::string>{}(n.text()));
    key.add(static_cast<std::uint64_t>(Runtime::get().focus().get() == &n));
  }
  auto found = mCache.find(key.h);
  if (found == mCache.end()) {
    auto seen = mSeen.find(key.h);
    // A look is stored on its second drawing. One that changes every frame, as in a rotation, is
    // thus drawn and discarded without filling the cache.
    bool keep = seen != mSeen.end();
    if (keep)
      mSeen.erase(seen);
    else
      mSeen[key.h] = mFrameNo;
    Cached c;
    // Lets trimCache drop the look when its node goes away, since a later node could be created at
    // the same address and match the key.
    c.owner = ownLook ? &n : nullptr;
    c.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(box.width),
                                           static_cast<int>(box.height));
    cairo_t* sc = cairo_create(c.surface);
    // Shifts the drawing so that the box's corner falls on pixel (0, 0) of the raster. The corner
    // is stored in c.x and c.y and added back when painting.
    Matrix m = Matrix{1, 0, 0, 1, -box.x, -box.y} * local;
    ColorTransform opaque;
    drawLeafDirect(sc, n, m, opaque);
    cairo_destroy(sc);
    if (tinted) {
      ColorTransform t = it.ct;
      t.alphaMultiplier = 1;
      transformPixels(c.surface, t);
    }
    c.x = box.x, c.y = box.y;
    if (!keep) {
      // The same pixels as a kept look, drawn through the same raster.
      cairo_set_source_surface(cr, c.surface, ix + c.x, iy + c.y);
      cairo_paint_with_alpha(cr, std::clamp(it.ct.alphaMultiplier, 0.0, 1.0));
      cairo_surface_destroy(c.surface);
      return;
    }
    c.bytes = static_cast<std::size_t>(box.width * box.height * 4);
    mCacheBytes += c.bytes;
    found = mCache.emplace(key.h, c).first;
  }
  found->second.frame = mFrameNo;
  cairo_set_source_surface(cr, found->second.surface, ix + found->second.x, iy + found->second.y);
  cairo_paint_with_alpha(cr, std::clamp(it.ct.alphaMultiplier, 0.0, 1.0));
}

void Renderer::drawPerspective(cairo_t* cr, const Item& it) {
  const Node& n = *it.node;
  double theta = n.rotationY() * std::numbers::pi / 180;
  double cs = std::cos(theta), sn = std::sin(theta);
  if (std::abs(cs) < 1e-6) return;  // edge-on: nothing shows
  Rect lb = n.localBounds();
  if (lb.empty()) return;
  Rect flatBox = roundOut(it.flat.apply(lb), 1);
  // Limits the flat picture to one frame size beyond each edge, for a 1024-wide frame from -1024
  // to 2048, so a hugely scaled element does not ask for a huge surface.
  flatBox =
      intersect(flatBox, roundOut({-mWidth * 1.0, -mHeight * 1.0, mWidth * 3.0, mHeight * 3.0}, 0));
  if (flatBox.empty()) return;

  // The subtree drawn flat into its own surface, then tinted as a whole.
  cairo_surface_t* off = cairo_image_surface_create(
      CAIRO_FORMAT_ARGB32, static_cast<int>(flatBox.width), static_cast<int>(flatBox.height));
  {
    Renderer sub(static_cast<int>(flatBox.width), static_cast<int>(flatBox.height), 1);
    sub.mTransparent = true;
    sub.mFrameNo = mFrameNo;
    // The decoded pictures are lent to the sub-renderer to avoid reading the files again. They
    // must be swapped back before it is destroyed, since its destructor frees what it holds.
    // Sharing mFrameNo keeps their stamps valid for trimCache here.
    sub.mBitmaps.swap(mBitmaps);
    std::swap(sub.mBitmapBytes, mBitmapBytes);
    std::vector<Item> inner;
    Matrix base = Matrix{1, 0, 0, 1, -flatBox.x, -flatBox.y} * it.flat;
    Matrix content = base;
    if (auto sr = n.scrollRect()) {
      sub.mClips.push_back({base, {0, 0, sr->width, sr->height}});
      sub.mClipParent.push_back(-1);
      content = base * Matrix{1, 0, 0, 1, -sr->x, -sr->y};
    }
    int clip = n.scrollRect() ? 0 : -1;
    if (drawsItself(n)) {
      cairo_t* oc = cairo_create(off);
      sub.drawLeafDirect(oc, n, content, {});
      cairo_destroy(oc);
    }
    // The children are collected with a neutral colour transform, because the element's own is
    // applied to the finished picture; passing it here would apply it twice.
    for (const auto& c : n.children()) sub.collect(*c, content, {}, clip, inner, true);
    cairo_t* oc = cairo_create(off);
    sub.drawItems(oc, inner, nullptr);
    cairo_destroy(oc);
    sub.mBitmaps.swap(mBitmaps);
    std::swap(sub.mBitmapBytes, mBitmapBytes);
  }
  if (tints(it.ct)) {
    ColorTransform t = it.ct;
    t.alphaMultiplier = 1;
    transformPixels(off, t);
  }

  // Vertical strips, each scaled by the perspective at its middle.
  double det = std::sqrt(std::abs(it.flat.a * it.flat.d - it.flat.b * it.flat.c));
  // The focal length converted to the element's own units, using its average scale: at a scale of
  // 2 it is 491.5.
  double f = kFocalLength / std::max(det, 1e-6);
  // The side turned away shrinks. With f 983 and a turn of 60 degrees, x 100 projects to about 46
  // while x -100 projects to about -54.8.
  auto project = [&](double x) { return x * cs * f / (f + x * sn); };
  auto depth = [&](double x) { return f / (f + x * sn); };
  double projectedWidth = std::abs(project(lb.x + lb.width) - project(lb.x)) * det;
  // About one strip for every two device pixels: a projected width of 300 gives 150 strips.
  int strips = std::clamp(static_cast<int>(projectedWidth / 2), 1, 256);
  cairo_pattern_t* pat = cairo_pattern_create_for_surface(off);
  // Maps the element's coordinates to pixels of the flat surface, so each strip picks up its own
  // slice of the picture.
  cairo_matrix_t pm = toCairo(Matrix{1, 0, 0, 1, -flatBox.x, -flatBox.y} * it.flat);
  cairo_antialias_t aa = cairo_get_antialias(cr);
  // With antialiasing, the shared edges of neighbouring strips would each be partly covered and
  // show as faint seams.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  for (int i = 0; i < strips; ++i) {
    double x0 = lb.x + lb.width * i / strips, x1 = lb.x + lb.width * (i + 1) / strips;
    double xm = (x0 + x1) / 2;
    if (f + xm * sn <= 0) continue;  // behind the viewer
    double X0 = project(x0), X1 = project(x1), k = depth(xm);
    double sx = (X1 - X0) / (x1 - x0);
    // local (x, y) -> (X0 + (x - x0) sx, y k), then the flat transform.
    Matrix strip{sx, 0, 0, k, X0 - x0 * sx, 0};
    cairo_matrix_t cm = toCairo(it.flat * strip);
    cairo_save(cr);
    cairo_set_matrix(cr, &cm);
    cairo_pattern_set_matrix(pat, &pm);
    // The source has to be set after the matrix, because cairo ties a pattern to the matrix in
    // force when it is set.
    cairo_set_source(cr, pat);
    cairo_rectangle(cr, x0, lb.y, x1 - x0, lb.height);
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, std::clamp(it.ct.alphaMultiplier, 0.0, 1.0));
    cairo_restore(cr);
  }
  cairo_set_antialias(cr, aa);
  cairo_pattern_destroy(pat);
  cairo_surface_destroy(off);
}

void Renderer::drawMessage(cairo_t* cr, const std::string& vText) {
  PangoLayout* l = pango_cairo_create_layout(cr);
  PangoFontDescription* d = pango_font_description_from_string("DejaVu Sans Bold");
  pango_font_description_set_absolute_size(d, 20 * mScale * PANGO_SCALE);
  pango_layout_set_font_description(l, d);
  pango_font_description_free(d);
  pango_layout_set_width(l, static_cast<int>((mWidth - 80 * mScale) * PANGO_SCALE));
  pango_layout_set_alignment(l, PANGO_ALIGN_CENTER);
  pango_layout_set_text(l, vText.c_str(), static_cast<int>(vText.size()));
  int tw = 0, th = 0;
  pango_layout_get_pixel_size(l, &tw, &th);
  // The box fits the text plus 24 stage units but stops at 80, the height that render marks as
  // damaged; a taller one would leave remains behind when the message goes.
  double boxH = std::min(80.0 * mScale, th + 24 * mScale);
  double top = mHeight - boxH;
  cairo_set_source_rgba(cr, 0.1, 0.1, 0.1, 0.85);
  cairo_rectangle(cr, 0, top, mWidth, boxH);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_move_to(cr, 40 * mScale, top + (boxH - th) / 2);
  pango_cairo_show_layout(cr, l);
  g_object_unref(l);
}

void Renderer::trimCache(const std::vector<const Node*>& vGone) {
  // Looks of vanished nodes go first, whatever the cache size, because their keys contain the
  // node's address.
  if (!vGone.empty()) {
    std::unordered_set<const Node*> gone(vGone.begin(), vGone.end());
    for (auto it = mCache.begin(); it != mCache.end();) {
      if (it->second.owner && gone.count(it->second.owner)) {
        mCacheBytes -= it->second.bytes;
        cairo_surface_destroy(it->second.surface);
        it = mCache.erase(it);
      } else {
        ++it;
      }
    }
  }
  // The list is swept only once it is long. A look seen in frame 100 is forgotten from frame 357
  // on, as 100 + 256 is then less than the frame number.
  if (mSeen.size() > 1024)
    std::erase_if(mSeen, [&](const auto& e) { return e.second + kSeenFrames < mFrameNo; });
  if (mCacheBytes > kCacheLimit) {
    // The least recently drawn go first, this frame's last of all.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> byAge;  // frame, key
    for (const auto& [k, c] : mCache) byAge.emplace_back(c.frame, k);
    std::sort(byAge.begin(), byAge.end());
    for (const auto& [_, k] : byAge) {
      if (mCacheBytes <= kCacheLimit) break;
      auto it = mCache.find(k);
      mCacheBytes -= it->second.bytes;
      cairo_surface_destroy(it->second.surface);
      mCache.erase(it);
    }
  }
  if (mBitmapBytes > kBitmapLimit) {
    // Pictures that this frame drew stay; the others are decoded again when they come back.
    std::vector<std::pair<std::uint64_t, std::string>> byAge;
    for (const auto& [f, b] : mBitmaps)
      if (b.frame != mFrameNo) byAge.emplace_back(b.frame, f);
    std::sort(byAge.begin(), byAge.end());
    for (const auto& [_, f] : byAge) {
      if (mBitmapBytes <= kBitmapLimit) break;
      auto it = mBitmaps.find(f);
      mBitmapBytes -= it->second.bytes;
      if (it->second.surface) cairo_surface_destroy(it->second.surface);
      mBitmaps.erase(it);
    }
  }
}

cairo_surface_t* Renderer::drawAlone(const Node& vNode, double vScale, Point* vOrigin) {
  // Returns a surface that the caller must destroy, or null when the node has no extent.
  Rect b = vNode.localBounds();
  if (b.empty()) return nullptr;
  Rect px = roundOut({b.x * vScale, b.y * vScale, b.width * vScale, b.height * vScale}, 1);
  Renderer r(static_cast<int>(px.width), static_cast<int>(px.height), vScale);
  r.mTransparent = true;
  // Where the node's origin falls in the picture. With bounds from -10 to 10 and a scale of 2, the
  // padded box runs from -21 to 21, so the origin is at pixel 21 of 42.
  r.mOrigin = {-px.x, -px.y};
  // The subtree's own transform is left out: it is drawn at its origin.
  std::vector<Item> items;
  Matrix root{vScale, 0, 0, vScale, -px.x, -px.y};
  if (isContainer(vNode)) {
    if (drawingOf(vNode)) r.collectLeaf(vNode, root, {}, -1, items);
    for (const auto& c : vNode.children()) r.collect(*c, root, {}, -1, items, true);
  } else {
    Item it;
    it.node = &vNode;
    it.m = root;
    items.push_back(it);
  }
  cairo_t* cr = cairo_create(r.mFrame);
  r.drawItems(cr, items, nullptr);
  cairo_destroy(cr);
  // The temporary renderer drops its own reference when it goes out of scope; this one keeps the
  // surface alive for the caller.
  cairo_surface_t* out = cairo_surface_reference(r.mFrame);
  if (vOrigin) *vOrigin = r.mOrigin;
  return out;
}

bool Renderer::writeAlonePng(const Node& vNode, double vScale, const std::string& vPath) {
  cairo_surface_t* s = drawAlone(vNode, vScale, nullptr);
  if (!s) return false;
  bool ok = cairo_surface_write_to_png(s, vPath.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

void Renderer::drawInto(cairo_t* vCr, const Node& vNode, const Matrix& vM) {
  // This renderer lends its methods and lists; its one-pixel frame is not what gets drawn on.
  // mDirect makes drawItem skip its rasters and draw on vCr itself. The pictures it decodes are
  // released when the call ends.
  Renderer r(1, 1, 1);
  r.mTransparent = true;
  r.mDirect = true;
  std::vector<Item> items;
  if (drawsItself(vNode)) r.collectLeaf(vNode, vM, {}, -1, items);
  if (isContainer(vNode))
    for (const auto& c : vNode.children()) r.collect(*c, vM, {}, -1, items, true);
  r.drawItems(vCr, items, nullptr);
}
