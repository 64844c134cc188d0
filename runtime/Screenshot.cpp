// The stage at its own size (the "screen" setting), the message on top.
#include "Screenshot.h"

#include <cairo.h>

#include <algorithm>

#include "Error.h"
#include "Renderer.h"
#include "Runtime.h"

// Draws the stage with a Renderer of its own and saves it as a PNG, and loads PNG files back as
// plain pixels. Writing needs a started runtime, which supplies the root node and the message. The
// picture takes its size from the stage settings, so the scaling of a window plays no part.
void Screenshot::write(const std::string& vPath) {
  Runtime& rt = Runtime::get();
  if (!rt.started()) throw Error("screenshot: the runtime has not started");
  StageInfo stage = cSys::pStage();
  Renderer r(static_cast<int>(stage.width), static_cast<int>(stage.height));
  r.render(*rt.stageRoot(), rt.message());
  if (!r.writePng(vPath)) throw Error("screenshot: cannot write " + vPath);
}

Screenshot::Image Screenshot::read(const std::string& vPath) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(vPath.c_str());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    throw Error("screenshot: " + vPath + " is no PNG");
  }
  Image img;
  img.width = cairo_image_surface_get_width(s);
  img.height = cairo_image_surface_get_height(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  bool alpha = cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
  for (int y = 0; y < img.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < img.width; ++x) {
      std::uint32_t px = row[x];
      std::uint32_t a = alpha ? px >> 24 : 255;
      // cairo stores colours multiplied by alpha, so they are divided back: at alpha 128 a stored
      // 64 becomes 64 * 255 / 128 = 127. Alpha 0 gives 0 instead of a division by zero.
      auto un = [&](std::uint32_t v) { return a ? std::min<std::uint32_t>(255, v * 255 / a) : 0; };
      img.pixels.push_back((a << 24) | (un((px >> 16) & 255) << 16) | (un((px >> 8) & 255) << 8) |
                           un(px & 255));
    }
  }
  cairo_surface_destroy(s);
  return img;
}
