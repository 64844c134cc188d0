// Draws the display tree into an ARGB frame with cairo: shapes, bitmaps, text, opacity, colour
// transforms, scroll rectangles and rotation about the vertical axis in perspective, then the
// runtime's message on top. Each drawn element is kept rasterised at its current scale and look,
// and only the parts of the frame whose elements changed are drawn again.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Node.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

class Renderer {
 public:
  // A frame of vWidth x vHeight device pixels showing the stage at vScale.
  Renderer(int vWidth, int vHeight, double vScale = 1);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Brings the frame up to date with the tree and the message; returns the device rectangle
  // that was drawn again (empty when nothing changed).
  Rect render(const Node& vRoot, const std::string& vMessage);
  // Makes the next render draw the whole frame (after the frame was lost, or to measure it).
  void invalidate() { mFull = true; }
  // Drops every rasterised element, so that the next render draws each one from scratch.
  void dropCache();
  cairo_surface_t* surface() const { return mFrame; }
  int width() const { return mWidth; }
  int height() const { return mHeight; }
  // 0xAARRGGBB of one device pixel, alpha not premultiplied.
  std::uint32_t pixel(int vX, int vY) const;
  bool writePng(const std::string& vPath) const;
  // Elements drawn by the last render.
  int drawnCount() const { return mDrawn; }

  // A subtree drawn alone at vScale into a new surface sized to it (the caller destroys it);
  // vOrigin gets the surface position of the subtree's origin. Null when it shows nothing.
  static cairo_surface_t* drawAlone(const Node& vNode, double vScale, Point* vOrigin);
  // A subtree drawn alone on a transparent ground into a PNG file sized to it (pictures made
  // from artwork, such as the course builder's). False when it shows nothing or cannot be
  // written.
  static bool writeAlonePng(const Node& vNode, double vScale, const std::string& vPath);
  // A subtree drawn into vCr as it is (its own transform left out), vM taking its coordinates
  // to vCr's device space, and nothing rasterised that need not be: a PDF page stays vector.
  static void drawInto(cairo_t* vCr, const Node& vNode, const Matrix& vM);

 private:
  struct Clip {
    Matrix m;
    Rect r;
  };
  struct Item {
    const Node* node = nullptr;  // null: the message
    Matrix m;
    ColorTransform ct;
    int clip = -1;  // innermost clip in mClips, chained through mClipParent
    Rect bounds;    // device pixels, rounded out
    std::uint64_t sig = 0;
    // Rotation about the vertical axis: the subtree is drawn flat, then in perspective.
    bool perspective = false;
    Matrix flat;
  };
  struct Drawn {
    std::uint64_t sig;
    Rect bounds;
    std::size_t order;
  };
  struct Cached {
    cairo_surface_t* surface = nullptr;
    double x = 0, y = 0;  // where the surface goes relative to the whole-pixel origin
    std::uint64_t frame = 0;
    std::size_t bytes = 0;
    const Node* owner = nullptr;  // the element whose own look it is; null for a shared symbol's
  };
  struct Bitmap {
    cairo_surface_t* surface = nullptr;  // null: the file does not read
    std::uint64_t frame = 0;
    std::size_t bytes = 0;
  };

  void collect(const Node& vNode, const Matrix& vParent, const ColorTransform& vCt, int vClip,
               std::vector<Item>& vOut, bool vOnlyVisible);
  // The element's own look (a leaf, or a container's drawing) as one item.
  void collectLeaf(const Node& vNode, const Matrix& vM, const ColorTransform& vCt, int vClip,
                   std::vector<Item>& vOut);
  void drawItems(cairo_t* vCr, const std::vector<Item>& vItems, const Rect* vOnly);
  void drawItem(cairo_t* vCr, const Item& vItem);
  void drawLeafDirect(cairo_t* vCr, const Node& vNode, const Matrix& vM, const ColorTransform& vCt);
  void drawPerspective(cairo_t* vCr, const Item& vItem);
  // A video display's current picture scaled to its box, or black before the first.
  void drawVideo(cairo_t* vCr, const Node& vNode, double vWidth, double vHeight, double vAlpha);
  void drawMessage(cairo_t* vCr, const std::string& vText);
  void applyClips(cairo_t* vCr, int vClip) const;
  Rect clipBounds(int vClip) const;
  cairo_surface_t* bitmap(const std::string& vFile);
  // Keeps the kept looks and the decoded bitmaps within their bytes, the least recently used
  // going first, and drops the looks of elements that left the frame (vGone).
  void trimCache(const std::vector<const Node*>& vGone);

  int mWidth, mHeight;
  double mScale;
  cairo_surface_t* mFrame = nullptr;
  bool mFull = true;
  std::uint64_t mFrameNo = 0;
  int mDrawn = 0;
  std::vector<Clip> mClips;
  std::vector<int> mClipParent;
  std::unordered_map<const Node*, Drawn> mLast;
  std::string mLastMessage;
  Rect mLastMessageBounds;
  std::unordered_map<std::string, Bitmap> mBitmaps;
  std::size_t mBitmapBytes = 0;
  std::unordered_map<std::uint64_t, Cached> mCache;
  std::size_t mCacheBytes = 0;
  // Looks drawn once and not kept, by the frame they were drawn in: a look is kept from its
  // second use on, so that an element changing every frame does not fill the cache.
  std::unordered_map<std::uint64_t, std::uint64_t> mSeen;
  // Where the root's origin lies in the frame, and whether the frame starts transparent (a
  // subtree drawn alone) or white (the stage).
  Point mOrigin;
  bool mTransparent = false;
  // Draw every element straight into the target instead of through kept rasters.
  bool mDirect = false;
};
