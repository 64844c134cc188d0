// The window: an SDL2 window (full screen or not) showing the stage scaled to fit with
// letterboxing. The renderer draws at the window's own resolution into a frame that is uploaded
// to a streaming texture where it changed; the module's cursor symbols become the pointer.
#pragma once

#include <memory>
#include <string>

#include "Renderer.h"
#include "Runtime.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Cursor;

class SdlDisplay final : public Display {
 public:
  // The stage as the modules lay it out, and the window's size when it is not full screen.
  // Throws Error when no window can be opened, or only one no one would see.
  SdlDisplay(int vStageWidth, int vStageHeight, int vWindowWidth, int vWindowHeight,
             bool vFullScreen);
  ~SdlDisplay() override;
  SdlDisplay(const SdlDisplay&) = delete;
  SdlDisplay& operator=(const SdlDisplay&) = delete;

  void present(const Node& vRoot) override;
  // The window changed size or was uncovered: lay the stage out again and show it.
  void relayout();
  // Full screen on the desktop's resolution, or back to a window.
  void setFullScreen(bool vFullScreen);
  bool fullScreen() const;
  // A window point (in window coordinates) as a stage point.
  Point toStage(int vX, int vY) const;
  std::uint32_t windowId() const;
  // The window's content as shown, written as a PNG.
  bool writePng(const std::string& vPath);

 private:
  void show();
  void updateCursor();

  int mStageWidth, mStageHeight;
  int mWindowWidth, mWindowHeight;
  bool mFullScreen = false;
  SDL_Window* mWindow = nullptr;
  SDL_Renderer* mSdl = nullptr;
  SDL_Texture* mTexture = nullptr;
  SDL_Cursor* mCursor = nullptr;
  std::string mCursorName;
  std::unique_ptr<Renderer> mRenderer;
  double mScale = 1;  // stage to output pixels
  int mOffsetX = 0, mOffsetY = 0, mOutW = 0, mOutH = 0;
  double mWindowToOutput = 1;  // window coordinates to output pixels (high-density screens)
  const Node* mLastRoot = nullptr;
};
