// Presenting: only the damaged rectangle travels to the texture; the texture is then drawn into
// its letterbox and the window flipped.
#include "SdlDisplay.h"

#include <SDL2/SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "Error.h"

// Shows the stage in a window, scaled to fit between black bars. present() has the Renderer draw a
// frame, uploads the changed part to the texture, refreshes the pointer and flips through show().
// relayout() works out scale, offsets and picture size, which drawing, toStage() and the cursor
// all rely on, so it has to run whenever the output size changes. The constructor calls it last,
// once window and SDL renderer exist.
SdlDisplay::SdlDisplay(int vStageWidth, int vStageHeight, bool vFullScreen)
    : mStageWidth(vStageWidth), mStageHeight(vStageHeight) {
  // cairo draws every picture on the CPU; the window only shows it. A GL renderer would add
  // nothing but its driver (with software GL, some 90 MB and thirty threads), so the window
  // uses SDL's software renderer unless the environment asks for another.
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw Error(std::string("window: no display: ") + SDL_GetError());
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (vFullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  mWindow = SDL_CreateWindow("Ovan", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, vStageWidth,
                             vStageHeight, flags);
  if (mWindow) mSdl = SDL_CreateRenderer(mWindow, -1, 0);
  // No destructor runs when a constructor throws, so the window and the subsystems are given back
  // here. The error text is copied first, because the calls after it may replace it.
  if (!mWindow || !mSdl) {
    std::string why = SDL_GetError();
    if (mWindow) SDL_DestroyWindow(mWindow);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw Error("window: cannot open: " + why);
  }
  SDL_StartTextInput();
  relayout();
}

SdlDisplay::~SdlDisplay() {
  SDL_StopTextInput();
  if (mCursor) SDL_FreeCursor(mCursor);
  if (mTexture) SDL_DestroyTexture(mTexture);
  // Destroying the renderer also frees its textures, so mTexture has to go before it.
  SDL_DestroyRenderer(mSdl);
  SDL_DestroyWindow(mWindow);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);  // The last one out ends SDL, so that its
                                                        // bus connection and drivers go too.
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

std::uint32_t SdlDisplay::windowId() const {
  return SDL_GetWindowID(mWindow);
}

void SdlDisplay::setFullScreen(bool vFullScreen) {
  SDL_SetWindowFullscreen(mWindow, vFullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  relayout();
}

bool SdlDisplay::fullScreen() const {
  return (SDL_GetWindowFlags(mWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

// An 800 x 600 stage on a 1920 x 1080 output gets the scale min(2.4, 1.8) = 1.8: a picture of 1440
// x 1080 with bars of 240 pixels left and right. Renderer and texture are replaced together and
// share one size, since present() copies rectangles between them without shifting.
void SdlDisplay::relayout() {
  int ow = 0, oh = 0, ww = 0, wh = 0;
  SDL_GetRendererOutputSize(mSdl, &ow, &oh);
  SDL_GetWindowSize(mWindow, &ww, &wh);
  mWindowToOutput = ww > 0 ? static_cast<double>(ow) / ww : 1;
  double scale =
      std::min(static_cast<double>(ow) / mStageWidth, static_cast<double>(oh) / mStageHeight);
  int w = std::max(1, static_cast<int>(std::lround(mStageWidth * scale)));
  int h = std::max(1, static_cast<int>(std::lround(mStageHeight * scale)));
  if (!mRenderer || w != mOutW || h != mOutH) {
    mScale = scale, mOutW = w, mOutH = h;
    mRenderer = std::make_unique<Renderer>(w, h, scale);
    if (mTexture) SDL_DestroyTexture(mTexture);
    mTexture = SDL_CreateTexture(mSdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    mCursorName = "\n";  // the pointer is drawn again at the new scale
  }
  mOffsetX = (ow - w) / 2, mOffsetY = (oh - h) / 2;
  if (mLastRoot) {
    mRenderer->invalidate();
    present(*mLastRoot);
  } else {
    show();
  }
}

// Only the address of vRoot is kept, and relayout() uses it later, so the node must still exist
// then.
void SdlDisplay::present(const Node& vRoot) {
  mLastRoot = &vRoot;
  Rect d = mRenderer->render(vRoot, Runtime::get().message());
  if (!d.empty()) {
    cairo_surface_t* s = mRenderer->surface();
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    SDL_Rect r{static_cast<int>(d.x), static_cast<int>(d.y), static_cast<int>(d.width),
               static_cast<int>(d.height)};
    // The source starts at the rectangle's first pixel but steps by the whole frame's stride: with
    // stride 5760, x 10 and y 2 start at byte 2 * 5760 + 10 * 4 = 11560. Outside the rectangle the
    // texture keeps what earlier uploads left.
    SDL_UpdateTexture(mTexture, &r, data + r.y * stride + r.x * 4, stride);
  }
  updateCursor();
  show();
}

void SdlDisplay::show() {
  SDL_SetRenderDrawColor(mSdl, 0, 0, 0, 255);
  SDL_RenderClear(mSdl);
  SDL_Rect dst{mOffsetX, mOffsetY, mOutW, mOutH};
  if (mTexture) SDL_RenderCopy(mSdl, mTexture, nullptr, &dst);
  SDL_RenderPresent(mSdl);
}

// With 2 output pixels per window unit, offset 240, 0 and scale 1.8, window point 480, 270 becomes
// (960 - 240) / 1.8 = 400 and 540 / 1.8 = 300. Points on the bars fall outside the stage and are
// not clamped.
Point SdlDisplay::toStage(int vX, int vY) const {
  double ox = vX * mWindowToOutput - mOffsetX, oy = vY * mWindowToOutput - mOffsetY;
  return {ox / mScale, oy / mScale};
}

void SdlDisplay::updateCursor() {
  Runtime& rt = Runtime::get();
  const std::string& name = rt.cursor().name;
  if (name == mCursorName) return;
  mCursorName = name;
  SDL_Cursor* made = nullptr;
  auto sym = name.empty() ? nullptr : rt.findSymbol(name);
  auto drawn =
      sym && sym->type == Symbol::Type::Cursor ? rt.findSymbol(sym->cursorSymbol) : nullptr;
  if (drawn && drawn->type != Symbol::Type::Cursor && drawn->type != Symbol::Type::Sound) {
    // Drawn alone into the cursor's picture, off any stage.
    auto node = Node::instantiate(nullptr, drawn, nullptr, nullptr);
    double scale = mScale / mWindowToOutput;
    Point origin;
    if (cairo_surface_t* s = Renderer::drawAlone(*node, scale, &origin)) {
      // SDL borrows these pixels instead of copying them, so s must live until the cursor is made
      // and img is freed.
      SDL_Surface* img = SDL_CreateRGBSurfaceWithFormatFrom(
          cairo_image_surface_get_data(s), cairo_image_surface_get_width(s),
          cairo_image_surface_get_height(s), 32, cairo_image_surface_get_stride(s),
          SDL_PIXELFORMAT_ARGB8888);
      if (img) {
        made = SDL_CreateColorCursor(img, static_cast<int>(origin.x + sym->hotSpot.x * scale),
                                     static_cast<int>(origin.y + sym->hotSpot.y * scale));
        SDL_FreeSurface(img);
      }
      cairo_surface_destroy(s);
    }
  }
  // The new cursor is set before the old one is freed, so the pointer in use is not the one
  // released.
  SDL_SetCursor(made ? made : SDL_GetDefaultCursor());
  if (mCursor) SDL_FreeCursor(mCursor);
  mCursor = made;
}

bool SdlDisplay::writePng(const std::string& vPath) {
  // Read from a freshly drawn back buffer: what a flip leaves behind is undefined.
  SDL_SetRenderDrawColor(mSdl, 0, 0, 0, 255);
  // show() can't serve here, since it would flip before the pixels are read.
  SDL_RenderClear(mSdl);
  SDL_Rect dst{mOffsetX, mOffsetY, mOutW, mOutH};
  if (mTexture) SDL_RenderCopy(mSdl, mTexture, nullptr, &dst);
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(mSdl, &ow, &oh);
  // RGB24 ignores the top byte of each pixel, so the PNG comes out opaque. It covers the whole
  // output, bars included.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, ow, oh);
  cairo_surface_flush(s);
  int rc = SDL_RenderReadPixels(mSdl, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                cairo_image_surface_get_data(s), cairo_image_surface_get_stride(s));
  cairo_surface_mark_dirty(s);
  SDL_RenderPresent(mSdl);
  bool ok = rc == 0 && cairo_surface_write_to_png(s, vPath.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}
