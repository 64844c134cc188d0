// Keys: printable characters arrive as SDL text input (so that layouts and dead keys work) and
// are handed on as a key named by the text; other keys go by their names.
#include "Player.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "CurlHttp.h"
#include "Error.h"
#include "HeadlessDisplay.h"
#include "MixerSound.h"
#include "Screenshot.h"
#include "SdlDisplay.h"
#include "SdlMicrophone.h"
#include "SecretStore.h"

namespace {

// While a transfer runs the loop looks at it this often.
constexpr double kNetworkPollMs = 10;

std::string keyName(SDL_Keycode k) {
  switch (k) {
    case SDLK_TAB:
      return "Tab";
    case SDLK_BACKSPACE:
      return "Backspace";
    case SDLK_DELETE:
      return "Delete";
    case SDLK_LEFT:
      return "Left";
    case SDLK_RIGHT:
      return "Right";
    case SDLK_UP:
      return "Up";
    case SDLK_DOWN:
      return "Down";
    case SDLK_HOME:
      return "Home";
    case SDLK_END:
      return "End";
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return "Return";
    case SDLK_ESCAPE:
      return "Escape";
    case SDLK_SPACE:
      return " ";
    default:
      return SDL_GetKeyName(k);
  }
}

// Keys whose text comes as text input.
bool printable(SDL_Keycode k, Uint16 mod) {
  return k >= 32 && k < 127 && !(mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI));
}

}  // namespace

std::vector<std::string> Player::takeFlags(const std::vector<std::string>& vArgs,
                                           PlayerOptions& o) {
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < vArgs.size(); ++i) {
    const std::string& a = vArgs[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= vArgs.size()) throw Error("flag " + a + " needs a value");
      return vArgs[++i];
    };
    if (a == "--window") {
      o.fullScreen = false;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--screenshot") {
      o.screenshot = value();
    } else if (a == "--run-for") {
      std::string v = value();
      try {
        o.runForMs = std::stod(v);
      } catch (const std::exception&) {
        throw Error("flag --run-for needs milliseconds, not \"" + v + "\"");
      }
    } else {
      rest.push_back(a);
    }
  }
  return rest;
}

Player::Player(const PlayerOptions& vOptions) : mOptions(vOptions) {
  Runtime& rt = Runtime::get();
  if (!rt.started()) throw Error("player: the runtime has not started");
  StageInfo stage = cSys::pStage();
  int w = static_cast<int>(stage.width), h = static_cast<int>(stage.height);
  if (mOptions.headless) {
    auto display = std::make_unique<HeadlessDisplay>(w, h);
    mHeadless = display.get();
    rt.setDisplay(std::move(display));
  } else {
    // The window opens at the screen's size; the stage is scaled into it.
    auto window = std::make_unique<SdlDisplay>(w, h, w, h, mOptions.fullScreen);
    mWindow = window.get();
    rt.setDisplay(std::move(window));
    mWakeEvent = SDL_RegisterEvents(1);
  }
  if (!rt.http()) rt.setHttp(std::make_unique<CurlHttp>());
  if (mOptions.backends) {
    if (!mOptions.headless) {
      try {
        auto sound = std::make_unique<MixerSound>();
        std::uint32_t wake = mWakeEvent;
        // The mixer's thread only posts an event; the loop does the rest.
        sound->setWake([wake] {
          SDL_Event e{};
          e.type = wake;
          SDL_PushEvent(&e);
        });
        rt.setSound(std::move(sound));
      } catch (const Error& e) {
        rt.trace(std::string(e.what()) + "; sounds play silently");
      }
      rt.setMic(std::make_unique<SdlMicrophone>());
    }
    auto secrets = std::make_unique<SecretStore>();
    if (!secrets->available())
      rt.trace("secrets: no Secret Service; the ordinary store keeps them");
    rt.setSecrets(std::move(secrets));
  }
  mStarted = rt.clock().now();
}

Player::~Player() {
  Runtime& rt = Runtime::get();
  // The window and the sound go with the player; the runtime may run on headless.
  if (rt.started()) {
    rt.setSound(nullptr);
    rt.setMic(nullptr);
    if (mWindow) rt.setDisplay(nullptr);
  }
}

void Player::handle(const void* vEvent) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(vEvent);
  Runtime& rt = Runtime::get();
  switch (e.type) {
    case SDL_QUIT:
      mClosed = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          e.window.event == SDL_WINDOWEVENT_EXPOSED)
        mWindow->relayout();
      break;
    case SDL_MOUSEMOTION:
      rt.pointerMove(mWindow->toStage(e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT)
        rt.pointerDown(mWindow->toStage(e.button.x, e.button.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT)
        rt.pointerUp(mWindow->toStage(e.button.x, e.button.y));
      break;
    case SDL_TEXTINPUT:
      rt.keyDown(e.text.text, e.text.text);
      break;
    case SDL_KEYDOWN:
      // The player's own keys: F11 switches, Escape leaves full screen; neither reaches the
      // program then.
      if (e.key.keysym.sym == SDLK_F11) {
        if (e.key.repeat == 0) mWindow->setFullScreen(!mWindow->fullScreen());
        break;
      }
      if (e.key.keysym.sym == SDLK_ESCAPE && mWindow->fullScreen()) {
        mWindow->setFullScreen(false);
        mEscapeTaken = true;
        break;
      }
      if (!printable(e.key.keysym.sym, e.key.keysym.mod)) rt.keyDown(keyName(e.key.keysym.sym), "");
      break;
    case SDL_KEYUP:
      if (e.key.keysym.sym == SDLK_F11) break;
      if (e.key.keysym.sym == SDLK_ESCAPE && mEscapeTaken) {
        mEscapeTaken = false;
        break;
      }
      rt.keyUp(keyName(e.key.keysym.sym));
      break;
    default:
      break;
  }
}

bool Player::fullScreen() const {
  return mWindow && mWindow->fullScreen();
}

bool Player::step(double vMaxWaitMs) {
  Runtime& rt = Runtime::get();
  Clock& clock = rt.clock();
  double wait = std::min(vMaxWaitMs, rt.nextDue() - clock.now());
  if (rt.http() && rt.http()->busy()) wait = std::min(wait, kNetworkPollMs);
  if (mOptions.runForMs >= 0) wait = std::min(wait, mStarted + mOptions.runForMs - clock.now());
  wait = std::max(wait, 0.0);
  if (clock.isVirtual()) {
    // A virtual clock jumps to what is due instead of waiting; a transfer still takes its real
    // time, or the run's time would be up before the answer came.
    double by = std::isfinite(wait) ? wait : 0;
    if (by > 0 && rt.http() && rt.http()->busy())
      rt.http()->wait(static_cast<int>(std::ceil(std::min(by, kNetworkPollMs))));
    rt.advance(by);
    // A window on the virtual clock still answers its own keys and resizes.
    SDL_Event e;
    while (mWindow && SDL_PollEvent(&e)) handle(&e);
  } else if (mWindow) {
    SDL_Event e;
    int ms = std::isfinite(wait) ? static_cast<int>(std::ceil(wait)) : -1;
    if (ms < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, ms)) {
      handle(&e);
      while (SDL_PollEvent(&e)) handle(&e);
    }
  } else if (wait > 0) {
    // Headless on the real clock: nothing can arrive early but what the loop itself polls.
    double nap = std::isfinite(wait) ? wait : 1000;
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(nap));
  }
  rt.pass();
  // Headless on a virtual clock no one watches the frames between: a screenshot draws the one it
  // shows. A window still shows every frame.
  if (!clock.isVirtual() || mWindow) rt.render();
  bool timeUp = mOptions.runForMs >= 0 && clock.now() >= mStarted + mOptions.runForMs;
  // With its last module ended, the program has nothing left to show.
  bool ended = rt.moduleCount() == 0;
  return !(mClosed || rt.exitRequested() || timeUp || ended);
}

int Player::run() {
  // The first pass runs the modules' starts before anything is drawn: before it, a scene shows
  // every clip at once, and drawing that would decode and keep every picture of every screen.
  Runtime::get().pass();
  Runtime::get().render();
  while (step()) {
  }
  if (!mOptions.screenshot.empty()) screenshot(mOptions.screenshot);
  return 0;
}

void Player::screenshot(const std::string& vPath) {
  Runtime::get().render();
  if (mWindow) {
    if (!mWindow->writePng(vPath)) throw Error("screenshot: cannot write " + vPath);
  } else if (mHeadless && Runtime::get().display() == mHeadless) {
    // The frame just brought up to date is the stage as shown; drawing it anew would decode and
    // rasterise everything a second time.
    if (!mHeadless->writePng(vPath)) throw Error("screenshot: cannot write " + vPath);
  } else {
    Screenshot::write(vPath);
  }
}
